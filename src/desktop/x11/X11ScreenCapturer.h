#pragma once

#include "CapturePlan.h"
#include "DesktopServices.h"
#include "ScreenCapturing.h"
#include "X11Monitors.h"
#include "X11ScreenGrabber.h"
#include "X11WindowExclusion.h"

#include <QThreadPool>
#include <QTimer>
#include <memory>

namespace glintfold::x11 {

// The program's screen source on X11. Works on a thread of its own; X11 answers the questions the
// plan needs (monitors, pointer) from any thread, so nothing waits for the main thread.
class X11ScreenCapturer final : public ScreenCapturing {
public:
    // The program's own visible windows; may be called from the capture thread.
    using OwnWindows = std::function<QList<xcb_window_t>()>;
    // Hides (true) or shows again (false) the program's windows; returns once done. Only used where
    // Composite is missing.
    using HideOwnWindows = std::function<void(bool)>;

    X11ScreenCapturer(std::shared_ptr<XcbConnection> connection, ScreenPermission& permission,
                      double scale = 1);
    ~X11ScreenCapturer() override;

    [[nodiscard]] QFuture<CaptureOutcome> capture(const CaptureTarget& target) override;

    // The plan of a capture over these monitors (the primary first) at this scale, with its pixels in
    // root-window coordinates.
    [[nodiscard]] static Result<CapturePlan, CaptureError>
    plan(const QList<Monitor>& monitors, const CaptureTarget& target, QPoint pointer, double scale);

    // Our windows are left out of every capture, without being hidden where Composite allows.
    void setOwnWindows(OwnWindows ownWindows, HideOwnWindows hide = {});
    // How long after the last capture the grab's extra shared memory is kept (a burst's segments).
    static constexpr int keepMemoryMs = 5000;

    // For the running program: the grab's shared memory is kept between captures (see
    // X11ScreenGrabber); after keepMemoryMs without one, all but one segment are let go. That one
    // stays for the program's life: the server's first ShmGetImage into a fresh 4K segment costs
    // 13–15 ms (against 1.6 ms into a warm one) and the plain path meanwhile five times that, so a
    // press after a reader's pause would be the slow one.
    void keepGrabMemory() { m_grabber.setKeepsSegments(true); }

    // Runs between the grab of the screen and the reading of what lies under our windows (tests: another
    // client changing the screen there).
    void setBetweenReads(std::function<void()> hook) { m_betweenReads = std::move(hook); }

    // Pixels of an area of the screen (root coordinates) without our windows, at once.
    [[nodiscard]] QImage grabArea(const QRect& area) const { return grabWithoutOwnWindows(area, nullptr); }

private:
    [[nodiscard]] CaptureOutcome captureNow(const CaptureTarget& target) const;
    [[nodiscard]] QImage grabWithoutOwnWindows(const QRect& rect, QString* error) const;
    [[nodiscard]] QPoint pointer() const;

    std::shared_ptr<XcbConnection> m_connection;
    ScreenPermission& m_permission;
    X11ScreenGrabber m_grabber;
    X11WindowExclusion m_exclusion;
    OwnWindows m_ownWindows;
    HideOwnWindows m_hideOwnWindows;
    std::function<void()> m_betweenReads;
    double m_scale;
    QThreadPool m_pool;
    // Started after each capture (main thread): when it runs out, the grab's memory goes.
    QTimer m_idle;
};

} // namespace glintfold::x11
