#pragma once

#include "CaptureError.h"
#include "CaptureService.h"
#include "DesktopServices.h"
#include "DisplayInfo.h"
#include "LibraryController.h"
#include "PermissionController.h"
#include "SettingsController.h"

#include <QObject>
#include <functional>
#include <optional>

namespace glintfold {

// Taking captures: what a press of the capture key (F1) or the clipboard key (F2) does, from the
// gate that holds it back to the feedback after it; and what is captured: the full-screen display
// among those attached, or the region drawn on the overlay.
class CaptureController final : public QObject {
    Q_OBJECT

public:
    CaptureController(SettingsController& settings, LibraryController& library,
                      PermissionController& permission, ScreenCapturing& capturer,
                      const DesktopServices& desktop, QObject* parent = nullptr);

    // Captures into the archive (F1) or onto the clipboard only (F2), telling `done` how it ended: the
    // new file's path (empty for the clipboard) or the error. False, and no call, when the gate stopped
    // it: the region overlay is up, or there is no region yet in region mode (the overlay opens).
    using CaptureDone = std::function<void(const Result<QString, CaptureError>&)>;
    bool captureNow(CaptureDone done = {});
    bool captureToClipboard(CaptureDone done = {});

    // Opens the overlay to draw the region; once drawn, region mode holds it.
    void beginRegionSelection();
    // Full-screen mode, of this display (none: the one under the pointer).
    void useFullScreen(const std::optional<QString>& display);

    [[nodiscard]] const QList<DisplayInfo>& displays() const { return m_displays; }
    void refreshDisplays();
    // The chosen full-screen display, while it is attached.
    [[nodiscard]] std::optional<DisplayInfo> fullScreenDisplay() const;
    void setFullScreenDisplaySelection(const std::optional<QString>& uuid);
    // A display is chosen but not attached.
    [[nodiscard]] bool isFullScreenDisplayMissing() const;

Q_SIGNALS:
    // A capture was stored or copied (the tray flashes).
    void captured();
    // A capture failed for want of the permission: the library shows how to grant it.
    void needsLibrary();
    // The region overlay is up (our windows step aside) or gone.
    void regionSelectionActiveChanged(bool active);
    void displaysChanged();

private:
    [[nodiscard]] bool passesGate();
    void failed(const CaptureError& error);
    [[nodiscard]] bool copyImageFile(const QString& path);
    [[nodiscard]] const AppSettings& settings() const { return m_settings.settings(); }

    SettingsController& m_settings;
    LibraryController& m_library;
    PermissionController& m_permission;
    const DesktopServices& m_desktop;
    CaptureService m_service;
    QList<DisplayInfo> m_displays;
};

} // namespace glintfold
