#pragma once

#include <QImage>
#include <QString>
#include <functional>

// org.freedesktop.portal.Screenshot, non-interactive: the whole desktop as the compositor draws it.
// The way to capture where the compositor offers no screen copy of its own (GNOME, KDE), and the
// permission request of those desktops: the first request from a program may ask the user.
namespace glintfold::wayland::PortalScreenshot {

struct Outcome {
    enum class Status { taken, denied, failed };
    Status status = Status::failed;
    QImage image;       // when taken
    QString detail;     // when failed
    bool asked = false; // the answer came after the desktop had been waiting for the user
};

// A portal that has not answered after this long is waiting for the user: GNOME asks "Allow
// Applications to Take Screenshots?" the first time, and the question stays until it is answered.
inline constexpr int askingAfterMs = 1500;
// However long the question stays, a request gives up after this (the capture waits meanwhile).
inline constexpr int giveUpAfterMs = 15 * 60 * 1000;

// Blocks until the portal answers, however long the user takes, unless the portal goes away;
// `asking` runs (on the calling thread) once the portal has not answered for askingAfterMs. Call it
// off the main thread or from a place that may wait. The portal's file is read and removed: it was
// made for this request.
[[nodiscard]] Outcome take(const std::function<void()>& asking = {});

// Whether the session has a screenshot portal at all.
[[nodiscard]] bool available();

} // namespace glintfold::wayland::PortalScreenshot
