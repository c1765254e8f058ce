#pragma once

#include "CaptureService.h"
#include "SettingsStore.h"

#include <QStringList>
#include <QTextStream>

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

    // The process's exit code. Failures print the Korean error on the error stream. `capturer` is
    // asked only by "capture".
    [[nodiscard]] static int run(const QStringList& arguments, SettingsStore& store, ScreenCapturing* capturer,
                                 Streams streams);
};

} // namespace glintfold
