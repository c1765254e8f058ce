#pragma once

#include "CaptureService.h"
#include "SettingsStore.h"

#include <QStringList>
#include <QTextStream>

#include <functional>

#include <optional>

namespace glintfold {

// The commands that scripts and desktop shortcuts call:
//   capture              capture as the capture hotkey does, with the stored settings; print the file
//   list [FOLDER]        the archive in the user's order, one file name per line
//   export-pdf [--page fit|a4] [--from FOLDER] OUTPUT.pdf
//   --help, --version
class CommandLine {
public:
    struct Streams {
        QTextStream& out;
        QTextStream& err;
    };

    // Whether the arguments (without the program name) name a command of this class.
    [[nodiscard]] static bool handles(const QStringList& arguments);
    [[nodiscard]] static QString usage();

    // Hands a request line to a running instance and returns its answer ("ok …" or "error …"), or none
    // when no instance runs.
    using RunningInstance = std::function<std::optional<QString>(const QString& request)>;

    // The process's exit code. Failures print the Korean error on the error stream. "capture" goes to
    // the running instance when there is one (it shows its toast, plays its sound, flashes its icon);
    // otherwise `capturer` captures here.
    [[nodiscard]] static int run(const QStringList& arguments, SettingsStore& store, ScreenCapturing* capturer,
                                 Streams streams, const RunningInstance& running = {});
};

} // namespace glintfold
