#pragma once

#include "DesktopServices.h"
#include "ScreenCapturing.h"
#include "WaylandDisplay.h"

#include <QThread>
#include <functional>
#include <memory>

namespace glintfold::wayland {

// Whether captures copy outputs with wlr-screencopy: where the compositor offers it, unless
// GLINTFOLD_WAYLAND_CAPTURE=portal asks for the screenshot portal instead.
[[nodiscard]] bool usesScreenCopy(const WaylandDisplay& display);

// One output as a capture target sees it.
struct Screen {
    std::uint32_t id = 0; // DisplayIdentity::number of "output:NAME"
    QString uuid;         // DisplayIdentity::uuid of "output:NAME"
    QString name;
    QRect logical;        // layout points, y downward
    QSize pixels;         // the output's own pixels
};

// What one capture reads: which output, the rectangle of its pixels, and its pixels per point.
struct CapturePlan {
    int screen = 0; // index into the screen list
    QRect pixels;   // in the output's own pixels
    double scale = 1;
    friend bool operator==(const CapturePlan&, const CapturePlan&) = default;
};

// The program's screen source on Wayland. Where the compositor offers wlr-screencopy (sway,
// Hyprland, other wlroots desktops) it copies the one output asked for, at its own scale, with no
// prompt; elsewhere it asks the screenshot portal for the desktop and cuts the output out of it. A
// compositor shows everything to both, our windows included, so they are hidden for the capture and
// shown again (with the focus) right after.
class WaylandScreenCapturer final : public ScreenCapturing {
public:
    // Hides (true) or shows again (false) the program's windows, on the main thread; returns once
    // done, and whether anything was hidden.
    using HideOwnWindows = std::function<bool(bool hide)>;

    explicit WaylandScreenCapturer(ScreenPermission& permission);
    ~WaylandScreenCapturer() override;

    [[nodiscard]] QFuture<CaptureOutcome> capture(const CaptureTarget& target) override;
    void setOwnWindows(HideOwnWindows hide) { m_hide = std::move(hide); }

    // The output of the target (by UUID, else the first; a region by its display id) and the pixels
    // of the crop.
    [[nodiscard]] static Result<CapturePlan, CaptureError> plan(const QList<Screen>& screens,
                                                                const CaptureTarget& target);
    [[nodiscard]] static QList<Screen> screensOf(const QList<Output>& outputs);

    // The whole output, as it is now (the region overlay's frozen background); null on failure.
    [[nodiscard]] QImage grabScreen(const QString& name);

private:
    [[nodiscard]] CaptureOutcome captureNow(const CaptureTarget& target);
    // Runs on the capture thread, with its connection.
    template<typename F> auto onCaptureThread(F job);

    ScreenPermission& m_permission;
    HideOwnWindows m_hide;
    QThread m_thread;
    QObject* m_worker;
    std::unique_ptr<WaylandDisplay> m_display; // capture thread only
};

} // namespace glintfold::wayland
