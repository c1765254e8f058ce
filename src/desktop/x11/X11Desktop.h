#pragma once

#include "DesktopAdapters.h"
#include "PlatformDesktop.h"
#include "RegionSelector.h"
#include "ToastHUD.h"
#include "X11HotkeyBackend.h"
#include "X11Monitors.h"
#include "X11ScreenCapturer.h"
#include "X11ScreenPermission.h"

namespace glintfold::x11 {

// The program's desktop on X11: our own xcb connection for grabs, key grabs and RandR, Qt's xcb
// platform for the windows.
class X11Desktop final : public PlatformDesktop {
    Q_OBJECT
public:
    // None when no X server answers. Call after QApplication is made (on Qt's xcb platform).
    [[nodiscard]] static std::unique_ptr<X11Desktop> open();

    ScreenCapturing& capturer() override { return m_capturer; }
    HotkeyBackend& hotkeys() override { return m_hotkeys; }
    RegionSelecting& regionSelector() override { return m_regionSelector; }
    ToastPresenting& toast() override { return m_toast; }
    Clipboard& clipboard() override { return m_clipboard; }
    ScreenPermission& permission() override { return m_permission; }
    DisplaySource& displays() override { return m_displays; }
    bool hasXEmbedTray() const override;
    std::optional<QColor> xembedTrayForeground() const override;
    QImage screenPixels(const QRect& area) const override;

private:
    X11Desktop(std::shared_ptr<XcbConnection> connection, double scale);

    std::shared_ptr<XcbConnection> m_connection;
    double m_scale;
    X11ScreenPermission m_permission;
    X11HotkeyBackend m_hotkeys;
    X11ScreenCapturer m_capturer;
    RegionSelector m_regionSelector;
    ToastHUD m_toast;
    SystemClipboard m_clipboard;
    X11DisplaySource m_displays;
};

} // namespace glintfold::x11
