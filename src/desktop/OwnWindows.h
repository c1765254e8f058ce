#pragma once

#include <QString>
#include <functional>

class QWindow;

// The program's own top-level windows, as a whole: left out of a capture where the window system
// cannot leave them out by itself, and shown again after.
namespace glintfold::OwnWindows {

// Runs a job on the main thread and waits for it (at once when already there).
void onMainThread(const std::function<void()>& job);

// Whether a window holds a place in a tiling layout, which unmapping it would give to its neighbours.
using HoldsPlace = std::function<bool(const QWindow&)>;

// Leaves out every visible window of ours (true), or brings back those it left out (false), and
// focuses again the window that had the focus. A window that holds a place stays mapped and shows a
// clear frame (it needs an alpha channel: see UiModuleArguments::clearable); any other is hidden. Any
// thread; returns once done, and whether any window is affected. A window shown while ours are left
// out is left out too, until they are brought back: every leaving out is followed by a bringing back. Off the
// main thread, leaving out returns once the window system has been sent the change (the clear frames drawn),
// for a moment at most, and, where the desktop animates a closing window, once that animation is over.
bool setHidden(bool hidden, const HoldsPlace& holdsPlace = {});

// How long the desktop animates a hidden window off the screen, by XDG_CURRENT_DESKTOP and KDE's
// global settings file (its animation speed): a capture taken sooner shows the window fading.
[[nodiscard]] int closeAnimationMs(const QString& currentDesktop, const QString& kdeGlobalsPath);

} // namespace glintfold::OwnWindows
