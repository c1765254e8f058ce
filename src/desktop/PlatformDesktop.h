#pragma once

#include "DesktopServices.h"
#include "ScreenCapturing.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace glintfold {

// The services that differ between X11 and Wayland, made for the session the program runs in. The
// rest of the desktop (folders, sound, dialogs, files, clock) is the same everywhere.
class PlatformDesktop : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual ScreenCapturing& capturer() = 0;
    [[nodiscard]] virtual HotkeyBackend& hotkeys() = 0;
    [[nodiscard]] virtual RegionSelecting& regionSelector() = 0;
    [[nodiscard]] virtual ToastPresenting& toast() = 0;
    [[nodiscard]] virtual Clipboard& clipboard() = 0;
    [[nodiscard]] virtual ScreenPermission& permission() = 0;
    [[nodiscard]] virtual DisplaySource& displays() = 0;
    // Whether the desktop may tile our windows, so that a capture leaves them out with a clear frame
    // rather than by unmapping them (see OwnWindows).
    [[nodiscard]] virtual bool tilesWindows() const { return false; }
    // Whether an X11 system tray (XEmbed) takes icons now; Wayland has none.
    [[nodiscard]] virtual bool hasXEmbedTray() const { return false; }
    // The colour that tray asks symbolic icons to be drawn in, where it says.
    [[nodiscard]] virtual std::optional<QColor> xembedTrayForeground() const { return std::nullopt; }
    // What the screen shows in a rectangle (in the windows' points), for the tray's colour behind
    // our icon; a null image where that cannot be read.
    [[nodiscard]] virtual QImage screenPixels(const QRect& area) const {
        Q_UNUSED(area);
        return {};
    }

Q_SIGNALS:
    // Displays came, went or changed.
    void displaysChanged();
};

} // namespace glintfold
