#pragma once

#include "CapturePlan.h"
#include "DesktopServices.h"
#include "PortalPermission.h"
#include "ScreenCapturing.h"
#include "WaylandDisplay.h"

#include <QThread>
#include <functional>
#include <memory>

namespace glintfold::wayland {

// Whether captures copy outputs with wlr-screencopy: where the compositor offers it, unless
// GLINTFOLD_WAYLAND_CAPTURE=portal asks for the screenshot portal instead.
[[nodiscard]] bool usesScreenCopy(const WaylandDisplay& display);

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
    // With the portal's permission, whose refusals it words and keeps.
    explicit WaylandScreenCapturer(PortalPermission& permission);
    ~WaylandScreenCapturer() override;

    [[nodiscard]] QFuture<CaptureOutcome> capture(const CaptureTarget& target) override;
    void setOwnWindows(HideOwnWindows hide) { m_hide = std::move(hide); }
    // Runs on the capture thread when the screenshot portal is waiting for the user's answer to the
    // desktop's question (see PortalScreenshot::askingAfterMs).
    void setAsking(std::function<void()> asking) { m_asking = std::move(asking); }

    // The outputs as a capture plan sees them: numbered by DisplayIdentity of "output:NAME", with the
    // pixels they show (their mode, turned as they are turned). Wayland tells no client where the
    // pointer is, so a plan without a named display takes the first.
    [[nodiscard]] static QList<PlanDisplay> displaysOf(const QList<Output>& outputs);

    // One output's part of the portal's picture of the whole desktop, in the output's own pixels.
    [[nodiscard]] static QImage outputOf(const QImage& desktop, const QList<PlanDisplay>& displays,
                                         int index);

    // The whole outputs of these names, as they are now (the region overlays' frozen
    // backgrounds), in that order; a null picture for one that could not be read.
    [[nodiscard]] QList<QImage> grabScreens(const QStringList& names);

private:
    [[nodiscard]] CaptureOutcome captureNow(const CaptureTarget& target);
    // Runs on the capture thread, with its connection.
    template<typename F> auto onCaptureThread(F job);

    ScreenPermission& m_permission;
    PortalPermission* m_portalPermission = nullptr;
    HideOwnWindows m_hide;
    std::function<void()> m_asking;
    QThread m_thread;
    QObject* m_worker;
    std::unique_ptr<WaylandDisplay> m_display; // capture thread only
};

} // namespace glintfold::wayland
