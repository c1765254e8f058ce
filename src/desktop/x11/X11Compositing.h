#pragma once

namespace glintfold::x11 {

// Whether a compositing manager runs on the X server the application is connected to (it owns the
// _NET_WM_CM_S0 selection). Without one, X11 shows a translucent window's clear pixels as black.
// Outside X11 (Wayland) the compositor always composites: true.
[[nodiscard]] bool compositingManagerRuns();

} // namespace glintfold::x11
