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

// A portal that may ask and has not answered after this long is waiting for the user: GNOME asks
// "Allow Applications to Take Screenshots?" the first time, and the question stays until answered.
inline constexpr int askingAfterMs = 1500;
// However long the question stays, a request gives up after this (the capture waits meanwhile).
inline constexpr int giveUpAfterMs = 15 * 60 * 1000;
// A portal that asks nothing answers well within this (KDE's takes two seconds with two outputs); one
// that has not is stopped or hung, and a picture it gives later is not the screen of the press.
inline constexpr int answerWithinMs = 10'000;

// How long a request may wait, by whether the desktop may show the user a question first.
struct Waiting {
    bool mayAsk = true;
    std::function<void()> asking;      // runs once a question has waited for askingAfterMs
    int answerWithin = answerWithinMs; // without a question
};

// Blocks until the portal answers: however long the user takes where the desktop may ask, within
// answerWithin where it asks nothing; not past the portal's going away. `asking` runs (on the calling
// thread) only where the desktop may ask. Call it off the main thread or from a place that may wait.
// The portal's file is read and removed: it was made for this request, and one that comes after the
// request gave up is removed when it comes (the calling thread's event loop running).
[[nodiscard]] Outcome take(const Waiting& waiting = {});

// Whether the session has a screenshot portal at all.
[[nodiscard]] bool available();

} // namespace glintfold::wayland::PortalScreenshot
