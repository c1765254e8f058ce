// Wiring only: the command line, or the program in the tray with the real desktop services.
#include "AppDelegate.h"
#include "AppModel.h"
#include "CommandLine.h"
#include "DesktopAdapters.h"
#include "LazyWindows.h"
#include "QtDialogs.h"
#include "RegionSelector.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "ThumbnailCache.h"
#include "ToastHUD.h"
#include "ViewModel.h"
#include "X11HotkeyBackend.h"
#include "X11Monitors.h"
#include "X11ScreenCapturer.h"
#include "XcbConnection.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// X11 keeps clipboard contents in the program that offers them: a process of our own, detached from
// the command and from its streams, holds the PNG until another program takes the clipboard over.
// The PNG goes to it through a pipe (no file to hand over, none to leave behind); it says "ok" on a
// second pipe once the clipboard is its own.
constexpr char serveClipboardSwitch[] = "--serve-clipboard";

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool startClipboardServer(const QString& program, const QByteArray& png) {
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
    char* const argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(serveClipboardSwitch), nullptr};
    pid_t pid = 0;
    const bool started = ::posix_spawn(&pid, path.constData(), &files, &attributes, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(answer[1]);
    const auto old = std::signal(SIGPIPE, SIG_IGN); // a server that died early
    const bool handed = started && writeAll(input[1], png.constData(), std::size_t(png.size()));
    std::signal(SIGPIPE, old);
    ::close(input[1]);
    char reply[3] = {};
    pollfd p{answer[0], POLLIN, 0};
    const bool ok = handed && ::poll(&p, 1, 10000) == 1 && ::read(answer[0], reply, 3) == 3 &&
                    std::memcmp(reply, "ok\n", 3) == 0;
    ::close(answer[0]);
    return ok;
}

int serveClipboard(int argc, char** argv) {
    QByteArray png;
    char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || png.size() > (qsizetype(1) << 30))
            return 1;
        png.append(buffer, n);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (!SystemClipboard().setPng(png))
        return 1;
    // Taken: tell the command, then let go of its pipe so that nothing waits on this process.
    writeAll(STDOUT_FILENO, "ok\n", 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    return app.exec();
}

int runCommand(int argc, char** argv, const QStringList& arguments) {
    // Commands need no window system of Qt's own: X11 is reached through our own connection.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    SystemPreferences preferences;
    SettingsStore store(preferences);
    X11ScreenPermission permission;
    const auto connection = x11::XcbConnection::open();
    std::unique_ptr<x11::X11ScreenCapturer> capturer;
    if (connection)
        capturer = std::make_unique<x11::X11ScreenCapturer>(connection, permission);
    CommandLine::Hooks hooks;
    hooks.runningInstance = [](const QString& request) { return SingleInstance::ask(request); };
    hooks.serveClipboard = [](const QByteArray& png) {
        return startClipboardServer(QCoreApplication::applicationFilePath(), png);
    };
    return CommandLine::run(arguments, store, capturer.get(), {out, err}, hooks);
}

// Runs a job on the main thread and waits for it (at once when already there).
void onMainThread(const std::function<void()>& job) {
    if (QThread::currentThread() == qApp->thread())
        job();
    else
        QMetaObject::invokeMethod(qApp, job, Qt::BlockingQueuedConnection);
}

// All our top-level windows with an X window (widgets and QML windows alike). Hidden ones are listed
// too: one hidden a moment ago may still be on screen, and unmapped ones are skipped anyway.
QList<xcb_window_t> ownWindows() {
    QList<xcb_window_t> ids;
    onMainThread([&ids] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->handle())
                ids.append(xcb_window_t(w->winId()));
    });
    return ids;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setOrganizationName(u"Glintfold"_s);
    QCoreApplication::setApplicationName(u"Glintfold"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(GLINTFOLD_VERSION));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.value(0) == QLatin1StringView(serveClipboardSwitch))
        return arguments.size() == 1 ? serveClipboard(argc, argv) : 2;
    if (CommandLine::handles(arguments))
        return runCommand(argc, argv, arguments);

    qputenv("QT_QPA_PLATFORM", "xcb"); // global hotkeys and screen grabs are X11's
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the program lives in the tray
    const auto connection = x11::XcbConnection::open();
    if (!connection) {
        std::fputs("Glintfold: X11 화면에 연결할 수 없습니다. X11 세션에서 실행해 주세요.\n", stderr);
        return 1;
    }
    connection->startEvents();

    X11ScreenPermission permission;
    x11::X11HotkeyBackend hotkeys(connection);
    x11::X11ScreenCapturer capturer(connection, permission);
    RegionSelector regionSelector(
        [connection] {
            QList<RegionSelector::Screen> screens;
            for (const x11::Monitor& m : x11::monitors(*connection))
                screens.append({m.id, m.rect});
            return screens;
        },
        [&capturer](const QRect& area) { return capturer.grabArea(area); });
    ToastHUD toast;
    SystemFolderWatching folders;
    SystemClipboard clipboard;
    CanberraShutterSound sound;
    QtDialogs dialogs;
    SystemFileManager files;
    x11::X11DisplaySource displays(connection);
    SystemClock clock;

    capturer.setOwnWindows(ownWindows, [](bool hide) {
        onMainThread([hide] {
            for (QWindow* w : QGuiApplication::topLevelWindows())
                if (hide ? w->isVisible() : w->property("glintfoldHidden").toBool()) {
                    w->setProperty("glintfoldHidden", hide);
                    w->setVisible(!hide);
                }
        });
    });

    SystemPreferences preferences;
    SettingsStore store(preferences);
    AppModel model(store, capturer,
                   {hotkeys, regionSelector, toast, folders, clipboard, sound, dialogs, files, permission,
                    displays, clock},
                   QStringLiteral(GLINTFOLD_VERSION));
    QObject::connect(&displays, &x11::X11DisplaySource::changed, &model, &AppModel::refreshDisplays);

    const QString appDir = QCoreApplication::applicationDirPath();
    ViewModel views(model, preferences);
    LazyWindows windows(
        {&model, &views,
         [](const QString& path, int maxPixel) { return ThumbnailCache::shared().image(path, maxPixel); },
         &preferences,
         [&model] {
             model.refreshPermission();
             model.reload();
         },
         [&model] { model.reload(); }},
        {appDir + QStringLiteral("/" GLINTFOLD_UI_MODULE_RELATIVE "/libglintfold_ui.so"),
         appDir + QStringLiteral("/../lib/glintfold/libglintfold_ui.so")});
    SingleInstance instance;
    AppDelegate delegate(model, instance, preferences);
    delegate.setWindows(&windows);
    delegate.launch(arguments);
    // Start-up leaves freed heap behind (keymap compilation, font set-up, the first listing); hand
    // it back once the program has settled, since it will mostly idle in the tray.
    QTimer::singleShot(2000, [] { malloc_trim(0); });
    return app.exec();
}
