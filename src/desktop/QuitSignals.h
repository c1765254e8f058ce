#pragma once

// The signals that end a desktop program (SIGTERM from a logout or `kill`, SIGHUP from a closed
// terminal, SIGINT from Ctrl+C) end the event loop instead, so that what runs on quitting still runs
// (the clipboard handed to its keeper, the windows' frames saved).
#include <functional>

namespace glintfold::QuitSignals {

// Once, on the main thread, after the application object is made. `quit` runs on the main thread
// when one of the signals arrives (QCoreApplication::quit when none is given).
void install(std::function<void()> quit = {});

} // namespace glintfold::QuitSignals
