#pragma once

#include "XcbConnection.h"

#include <QImage>
#include <QRect>
#include <memory>
#include <optional>

namespace glintfold::x11 {

// Reads pixels of the root window: through MIT-SHM when the server offers it (the server writes
// straight into shared memory, which the image then wraps without a copy), else with a plain GetImage.
// The pointer is never part of the picture. Safe to use from any thread.
//
// The shared-memory segments are kept and used again, a few of them so that the captures in flight
// each have one: a fresh 33 MB segment per 4K grab costs about 150 ms of page faults. Without a warm
// one at hand (the first grab, a one-shot command) the grab goes the plain way, and a segment is made
// ready in the background for the next.
class X11ScreenGrabber {
public:
    // Segments kept: one per capture that may be in flight at once, and one for the grab that starts
    // as the oldest of them is being let go.
    static constexpr int keptSegments = 4;

    explicit X11ScreenGrabber(std::shared_ptr<XcbConnection> connection);
    ~X11ScreenGrabber();
    X11ScreenGrabber(const X11ScreenGrabber&) = delete;
    X11ScreenGrabber& operator=(const X11ScreenGrabber&) = delete;

    // Format_RGB32 pixels of the rectangle (root coordinates), or a null image with the reason.
    [[nodiscard]] QImage grab(const QRect& rect, QString* error = nullptr) const;
    [[nodiscard]] QImage grabPlain(const QRect& rect, QString* error = nullptr) const;
    [[nodiscard]] bool hasSharedMemory() const { return m_shm; }

    // Whether to keep segments for grabs to come (the running program); a one-shot command grabs
    // the plain way and keeps nothing. Off by default.
    void setKeepsSegments(bool keep) { m_keep = keep; }

    // Lets go of the kept segments no picture uses but the `keep` largest: a program idling in the
    // tray keeps one screen's worth of memory, no more, for the next press.
    void releaseIdleSegments(int keep = 0);
    [[nodiscard]] int keptSegmentCount() const;

private:
    // Null when no warm segment is free (one is then made ready for the next grab).
    [[nodiscard]] QImage grabShared(const QRect& rect, QString* error) const;
    void warmUp(std::size_t bytes) const;

    std::shared_ptr<XcbConnection> m_connection;
    bool m_shm = false;
    bool m_keep = false;
    struct Pool;
    std::shared_ptr<Pool> m_pool;
};

} // namespace glintfold::x11
