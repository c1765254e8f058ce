#pragma once

#include "PlatformDesktop.h"
#include "PortalPermission.h"
#include "RegionSelector.h"
#include "WaylandClipboard.h"
#include "WaylandDisplays.h"
#include "WaylandScreenCapturer.h"
#include "WaylandToast.h"

namespace glintfold::wayland {

// The program's desktop on Wayland: Qt's Wayland platform for the windows; connections of our own for
// screen copies (capture thread), the toast and the clipboard (main thread); the portals where the
// compositor offers no protocol of its own.
class WaylandDesktop final : public PlatformDesktop {
    Q_OBJECT
public:
    // None when no compositor answers. Call after QApplication is made (on Qt's Wayland platform).
    [[nodiscard]] static std::unique_ptr<WaylandDesktop> open();

    ScreenCapturing& capturer() override { return m_capturer; }
    HotkeyBackend& hotkeys() override { return *m_hotkeys; }
    RegionSelecting& regionSelector() override { return m_regionSelector; }
    ToastPresenting& toast() override { return m_toast; }
    Clipboard& clipboard() override { return m_clipboard; }
    ScreenPermission& permission() override { return m_permission; }
    DisplaySource& displays() override { return m_displays; }
    [[nodiscard]] bool tilesWindows() const override;

private:
    explicit WaylandDesktop(std::unique_ptr<MainThreadDisplay> display);

    std::unique_ptr<MainThreadDisplay> m_display;
    PortalPermission m_permission;
    WaylandScreenCapturer m_capturer;
    std::unique_ptr<HotkeyBackend> m_hotkeys;
    RegionSelector m_regionSelector;
    WaylandToast m_toast;
    WaylandClipboard m_clipboard;
    QtScreenDisplays m_displays;
};

} // namespace glintfold::wayland
