#pragma once

#include <functional>

// The program's own top-level windows, as a whole: hidden for a capture where the window system
// cannot leave them out by itself, and shown again after.
namespace glintfold::OwnWindows {

// Runs a job on the main thread and waits for it (at once when already there).
void onMainThread(const std::function<void()>& job);

// Hides every visible window of ours (true), or shows again those it hid (false), and focuses again
// the window that had the focus. Any thread; returns once done, and whether any window is affected.
bool setHidden(bool hidden);

} // namespace glintfold::OwnWindows
