#pragma once

#include <QImage>
#include <QString>
#include <optional>

// org.freedesktop.portal.Screenshot, non-interactive: the whole desktop as the compositor draws it.
// The way to capture where the compositor offers no screen copy of its own (GNOME, KDE), and the
// permission request of those desktops: the first request from a program may ask the user.
namespace glintfold::wayland::PortalScreenshot {

struct Outcome {
    enum class Status { taken, denied, failed };
    Status status = Status::failed;
    QImage image;   // when taken
    QString detail; // when failed
};

// Blocks until the portal answers (it may show a dialog); call it off the main thread or from a
// place that may wait. The portal's file is read and removed: it was made for this request.
[[nodiscard]] Outcome take(int timeoutMs = 60000);

// Whether the session has a screenshot portal at all.
[[nodiscard]] bool available();

} // namespace glintfold::wayland::PortalScreenshot
