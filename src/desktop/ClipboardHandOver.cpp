#include "ClipboardHandOver.h"

#include "DesktopAdapters.h"
#include "FileWriting.h"
#include "WaylandClipboard.h"
#include "WaylandDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

namespace glintfold {

bool ClipboardHandOver::start(const QString& program, const QByteArray& png) {
    int input[2], answer[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return false;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, answer[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID); // no terminal, no job of the caller's
    const QByteArray path = QFile::encodeName(program);
    char* const argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(serveSwitch), nullptr};
    pid_t pid = 0;
    const bool started = ::posix_spawn(&pid, path.constData(), &files, &attributes, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(answer[1]);
    const auto old = std::signal(SIGPIPE, SIG_IGN); // a server that died early
    const bool handed = started && FileWriting::writeAll(input[1], png.constData(), std::size_t(png.size()));
    std::signal(SIGPIPE, old);
    ::close(input[1]);
    char reply[3] = {};
    pollfd p{answer[0], POLLIN, 0};
    const bool ok = handed && ::poll(&p, 1, 10000) == 1 && ::read(answer[0], reply, 3) == 3 &&
                    std::memcmp(reply, "ok\n", 3) == 0;
    ::close(answer[0]);
    return ok;
}

void ClipboardHandOver::keepOnQuit(const Clipboard& clipboard) {
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [&clipboard] {
        const QByteArray png = clipboard.heldPng();
        if (!png.isEmpty())
            (void)start(QCoreApplication::applicationFilePath(), png);
    });
}

int ClipboardHandOver::serve(int argc, char** argv, SessionChoice::Session session) {
    QByteArray png;
    char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || png.size() > (qsizetype(1) << 30))
            return 1;
        png.append(buffer, n);
    }
    // Taken: tell the command, then let go of its pipe so that nothing waits on this process.
    const auto handedOver = [] {
        (void)FileWriting::writeAll(STDOUT_FILENO, "ok\n", 3);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    };
    if (session == SessionChoice::Session::wayland) {
        // A process without windows may set the Wayland clipboard only through data control.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        const auto display = wayland::MainThreadDisplay::connect();
        if (!display || !display->display().dataControl())
            return 1;
        wayland::WaylandClipboard clipboard(display.get());
        clipboard.onLost = [] { QCoreApplication::quit(); };
        // The session ended with the compositor: there is no clipboard left to keep.
        QObject::connect(display.get(), &wayland::MainThreadDisplay::disconnected, &app,
                         &QCoreApplication::quit);
        if (!clipboard.setPng(png))
            return 1;
        display->flush();
        handedOver();
        return app.exec();
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (!SystemClipboard().setPng(png))
        return 1;
    handedOver();
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    return app.exec();
}

} // namespace glintfold
