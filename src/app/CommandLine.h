#pragma once

#include "CaptureService.h"
#include "SettingsStore.h"
#include "TextIndex.h"

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>

namespace glintfold {

// The commands that scripts and desktop shortcuts call:
//   capture              capture as the capture hotkey does, with the stored settings; print the file
//   capture --clipboard  capture to the clipboard only, as the clipboard hotkey does
//   list [FOLDER]        the archive in the user's order, one file name per line
//   export-pdf [--page fit|a4] [--from FOLDER] OUTPUT.pdf
//   search WORDS… [--from FOLDER]   the captures whose text holds the words, in the user's order
//   text FILE…           the text read in each capture, in reading order (read and kept first)
//   --help, --version
class CommandLine {
public:
    struct Streams {
        QTextStream& out;
        QTextStream& err;
    };

    // The switches of the tray program itself, not commands.
    static inline const QStringList traySwitches{
        QStringLiteral("--show-library"),  QStringLiteral("--show-mini"),
        QStringLiteral("--show-settings"), QStringLiteral("--request-permission"),
        QStringLiteral("--replace"),       QStringLiteral("--gapplication-service")};

    // Whether the arguments (without the program name) are for this class: anything but the tray
    // program's switches, so that unknown words are reported rather than ignored.
    [[nodiscard]] static bool handles(const QStringList& arguments);
    // The help text, naming the user's hotkeys.
    [[nodiscard]] static QString usage(const AppSettings& settings);
    // The synopsis of one command, shown by its own --help and after a mistake in its arguments.
    [[nodiscard]] static QString commandUsage(const QString& command);

    // What the commands need from the rest of the program.
    struct Hooks {
        // Hands a request line to a running instance and returns its answer ("ok …" or "error …"),
        // or none when no instance runs.
        std::function<std::optional<QString>(const QString& request)> runningInstance;
        // Keeps a PNG on the clipboard after this process has ended; false when it cannot.
        std::function<bool(const QByteArray& png)> serveClipboard;
        // Reads the text of captures for "search" and searchable PDFs; gives none when no recogniser
        // is installed.
        MakeRecognizer makeRecognizer;
        // Where recognised text is kept.
        QString textCacheFolder;
    };

    // The process's exit code. Failures print the Korean error on the error stream. "capture" goes to
    // the running instance when there is one (it shows its toast, plays its sound, flashes its icon);
    // otherwise `capturer` captures here.
    [[nodiscard]] static int run(const QStringList& arguments, SettingsStore& store,
                                 ScreenCapturing* capturer, Streams streams, const Hooks& hooks = {});
};

} // namespace glintfold
