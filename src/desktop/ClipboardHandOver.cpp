#include "ClipboardHandOver.h"

#include "DesktopAdapters.h"
#include "FileWriting.h"
#include "WaylandClipboard.h"
#include "WaylandDisplay.h"
#include "X11Selections.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold {

bool ClipboardHandOver::start(const QString& program, const QByteArray& png) {
    int input[2], answer[2];
    // Close-on-exec keeps the original descriptors out of the child, which gets only the dup2
    // copies. If it inherited the write end of its own input, it would never see the end of the
    // PNG.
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
    // posix_spawn returns an error number rather than -1, so only 0 means started. After a failure
    // the cleanup below still runs, and the result is false.
    const bool started = ::posix_spawn(&pid, path.constData(), &files, &attributes, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(answer[1]);
    // With the signal ignored, writing to a closed pipe fails with an error instead of ending this
    // process. The setting is process-wide, so the old handler is put back right after the write.
    const auto old = std::signal(SIGPIPE, SIG_IGN); // a server that died early
    const bool handed = started && FileWriting::writeAll(input[1], png.constData(), std::size_t(png.size()));
    std::signal(SIGPIPE, old);
    ::close(input[1]);
    // The write end is closed by now: the server reads until end of file, and with the pipe open
    // both sides would wait for each other.
    char reply[3] = {};
    pollfd p{answer[0], POLLIN, 0};
    // Waits up to 10 seconds. A server that exits without answering closes its end, so poll
    // returns at once, read gives 0 bytes and the result is false.
    const bool ok = handed && ::poll(&p, 1, 10000) == 1 && ::read(answer[0], reply, 3) == 3 &&
                    std::memcmp(reply, "ok\n", 3) == 0;
    ::close(answer[0]);
    return ok;
}

void ClipboardHandOver::keepOnQuit(const Clipboard& clipboard) {
    // The clipboard is captured by reference and must outlive the application's aboutToQuit
    // signal. Quitting waits for start to finish.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [&clipboard] {
        const QByteArray png = clipboard.heldPng();
        if (!png.isEmpty())
            (void)start(QCoreApplication::applicationFilePath(), png);
    });
}

namespace {

// Whether a process is a keeper of ours: this program, serving the clipboard.
bool isKeeper(pid_t pid) {
    QFile cmdline(u"/proc/%1/cmdline"_s.arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    return args.size() >= 2 && args[1] == ClipboardHandOver::serveSwitch &&
           QFileInfo(u"/proc/%1/exe"_s.arg(pid)).canonicalFilePath() ==
               QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
}

// One keeper per display: the newest holds the lock file for its life, and asks the one before it
// to go once that one has done its job (its pid is written only once it holds the clipboard), so
// that overlapping `capture --clipboard` runs never leave keepers behind. Taken before the display
// is opened: the newest keeper's X timestamp is then later than the last one's, and its
// SetSelectionOwner is not ignored. -1 when there is no lock to be had (the keeper runs anyway).
int takeKeeperLock() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty() || !FileWriting::ownFolder(runtime))
        return -1;
    QString display = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY") + '-' + qgetenv("DISPLAY"));
    display.replace(u'/', u'_');
    const QByteArray path = QFile::encodeName(runtime + u"/glintfold-clipboard-"_s + display + u".pid"_s);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    for (int tries = 0; ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
        if (tries == 200) { // 20 s: a keeper that will not go keeps its clipboard, and this one runs too
            ::close(fd);
            return -1;
        }
        char text[16] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        const pid_t holder = n > 0 ? pid_t(std::atoi(text)) : 0;
        if (holder > 0 && isKeeper(holder))
            ::kill(holder, SIGTERM);
        ::usleep(100 * 1000);
    }
    // An empty file until this keeper holds the clipboard; a stale pid would be asked to go.
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Written once the clipboard is this keeper's: a newer keeper may ask it to go from then on.
void announce(int lock) {
    if (lock < 0)
        return;
    const QByteArray pid = QByteArray::number(::getpid());
    if (::pwrite(lock, pid.constData(), std::size_t(pid.size()), 0) != pid.size()) {
        // Unannounced: this keeper stays until the clipboard is taken.
        [[maybe_unused]] const int emptied = ::ftruncate(lock, 0);
    }
}

} // namespace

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
    const int lock = takeKeeperLock();
    // Taken: tell the command, then let go of its pipe so that nothing waits on this process.
    const auto handedOver = [lock] {
        announce(lock);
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
    // The server's word, not Qt's: a SetSelectionOwner it ignored leaves Qt believing it owns.
    const std::optional<std::uint32_t> owner = x11::selectionOwner("CLIPBOARD");
    if (!owner || *owner == 0)
        return 1;
    handedOver();
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    // And asked again now and then, should a SelectionClear never arrive.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &app, [owner] {
        if (x11::selectionOwner("CLIPBOARD") != owner)
            QCoreApplication::quit();
    });
    check.start(1000);
    return app.exec();
}

} // namespace glintfold
