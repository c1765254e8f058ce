// Wiring only: the command line, or the program in the tray with the real desktop services.
#include "AppDelegate.h"
#include "AppModel.h"
#include "BackgroundReader.h"
#include "Appearance.h"
#include "Autostart.h"
#include "CommandLine.h"
#include "DesktopAdapters.h"
#include "LazyWindows.h"
#include "QtDialogs.h"
#include "RecognizerModule.h"
#include "SessionChoice.h"
#include "SettingsStore.h"
#include "SystemPreferences.h"
#include "SingleInstance.h"
#include "TextIndex.h"
#include "ThumbnailCache.h"
#include "TrayHost.h"
#include "ViewModel.h"
#include "WaylandDesktop.h"
#include "WaylandDisplay.h"
#include "WaylandScreenCapturer.h"
#include "X11Desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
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

// Where a module of ours (the windows, the text recogniser) lies: beside the program as built, or
// as installed.
QStringList modulePaths(const QString& file) {
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/" GLINTFOLD_MODULES_RELATIVE "/") + file,
            dir + QStringLiteral("/../lib/glintfold/modules/") + file};
}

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

int serveClipboard(int argc, char** argv, SessionChoice::Session session) {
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
        writeAll(STDOUT_FILENO, "ok\n", 3);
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

int runCommand(int argc, char** argv, const QStringList& arguments, std::optional<SessionChoice::Session> session) {
    // Commands need no window system of Qt's own (the screen is reached through our own connection),
    // and a GUI application would spend a quarter of a capture's time setting up and tearing down
    // its font database.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    SystemPreferences preferences;
    SettingsStore store(preferences);
    X11ScreenPermission x11Permission;
    std::unique_ptr<wayland::PortalPermission> waylandPermission;
    std::shared_ptr<x11::XcbConnection> connection;
    std::unique_ptr<ScreenCapturing> capturer;
    if (session == SessionChoice::Session::wayland) {
        const auto probe = wayland::WaylandDisplay::connect();
        if (probe) {
            waylandPermission = std::make_unique<wayland::PortalPermission>(wayland::usesScreenCopy(*probe));
            capturer = std::make_unique<wayland::WaylandScreenCapturer>(*waylandPermission);
        }
    } else if (session == SessionChoice::Session::x11 && (connection = x11::XcbConnection::open())) {
        capturer = std::make_unique<x11::X11ScreenCapturer>(connection, x11Permission, x11::qtScale(*connection));
    }
    CommandLine::Hooks hooks;
    hooks.runningInstance = [](const QString& request) { return SingleInstance::ask(request); };
    hooks.serveClipboard = [](const QByteArray& png) {
        return startClipboardServer(QCoreApplication::applicationFilePath(), png);
    };
    auto recognizers = std::make_shared<RecognizerModule>(modulePaths(QStringLiteral("libglintfold_ocr.so")));
    hooks.makeRecognizer = [recognizers] { return recognizers->make(); };
    hooks.textCacheFolder = TextIndex::defaultFolder();
    return CommandLine::run(arguments, store, capturer.get(), {out, err}, hooks);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setOrganizationName(u"Glintfold"_s);
    QCoreApplication::setApplicationName(u"Glintfold"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(GLINTFOLD_VERSION));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QString noDisplay;
    const std::optional<SessionChoice::Session> session =
        SessionChoice::choose(arguments, SessionChoice::Environment::current(), &noDisplay);
    if (arguments.value(0) == QLatin1StringView(serveClipboardSwitch))
        return arguments.size() == 1 && session ? serveClipboard(argc, argv, *session) : 2;
    if (CommandLine::handles(arguments))
        return runCommand(argc, argv, arguments, session);
    // Said before Qt loads a platform: Qt's own failure would abort the process.
    if (!session) {
        std::fprintf(stderr, "Glintfold: %s\n", noDisplay.toLocal8Bit().constData());
        return 1;
    }

    const bool onWayland = *session == SessionChoice::Session::wayland;
    qputenv("QT_QPA_PLATFORM", onWayland ? "wayland" : "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the program lives in the tray
    // Started again from the application menu: the running program shows its library instead.
    // Any switch (a relaunch, "--replace") means this process is to take over.
    if (arguments.isEmpty() && SingleInstance::reopen(QCoreApplication::applicationVersion()))
        return 0;
    QApplication::setWindowIcon(AppDelegate::applicationIcon());
    if (!QtDialogs::installQtTranslations())
        std::fputs("Glintfold: Qt의 한국어 번역(qt6-translations-l10n)이 없어 파일 대화상자 일부가 영어로 보입니다.\n",
                   stderr);
    std::unique_ptr<PlatformDesktop> desktop;
    if (onWayland)
        desktop = wayland::WaylandDesktop::open();
    else
        desktop = x11::X11Desktop::open();
    if (!desktop) {
        std::fputs(onWayland ? "Glintfold: Wayland 컴포지터에 연결할 수 없습니다.\n"
                             : "Glintfold: X11 화면에 연결할 수 없습니다.\n",
                   stderr);
        return 1;
    }

    SystemFolderWatching folders;
    CanberraShutterSound sound;
    QtDialogs dialogs;
    SystemFileManager files;
    SystemClock clock;
    SystemPreferences preferences;
    SettingsStore store(preferences);
    AppModel model(store, desktop->capturer(),
                   {desktop->hotkeys(), desktop->regionSelector(), desktop->toast(), folders, desktop->clipboard(),
                    sound, dialogs, files, desktop->permission(), desktop->displays(), clock},
                   QStringLiteral(GLINTFOLD_VERSION));
    QObject::connect(desktop.get(), &PlatformDesktop::displaysChanged, &model, &AppModel::refreshDisplays);
    ViewModel views(model, preferences);
    const Autostart autostart;
    views.setAutostart(&autostart);
    LazyWindows windows(
        {&model, &views,
         [](const QString& path, int maxPixel) { return ThumbnailCache::shared().image(path, maxPixel); },
         &preferences,
         [&model] {
             model.refreshPermission();
             model.reload();
         },
         [&model] { model.reload(); }},
        modulePaths(QStringLiteral("libglintfold_ui.so")));
    // The captures' text is read ahead in the background, newest first, so that a search finds it
    // and a searchable PDF need not wait.
    auto recognizers = std::make_shared<RecognizerModule>(modulePaths(QStringLiteral("libglintfold_ocr.so")));
    const MakeRecognizer makeRecognizer = [recognizers] { return recognizers->make(); };
    model.setTextReading({TextIndex(TextIndex::defaultFolder()), makeRecognizer, RecognizerModule::modelsInstalled()});
    BackgroundReader reader(TextIndex(TextIndex::defaultFolder()), makeRecognizer);
    const auto readAhead = [&model, &reader] {
        if (!model.readsText()) {
            reader.clear();
            return;
        }
        QStringList paths;
        for (auto it = model.items().crbegin(); it != model.items().crend(); ++it)
            paths.append(it->path);
        reader.enqueue(paths);
    };
    QObject::connect(&model, &AppModel::itemsChanged, &reader, readAhead);
    QObject::connect(&model, &AppModel::settingsChanged, &reader, readAhead);
    SingleInstance instance;
    TrayHost trayHost(onWayland ? TrayHost::XEmbed{}
                                : TrayHost::XEmbed{[&desktop] { return desktop->hasXEmbedTray(); },
                                                   [&desktop] { return desktop->xembedTrayForeground(); }});
    Appearance appearance;
    PaletteFollower palette(appearance);
    AppDelegate delegate(model, instance, preferences);
    delegate.setWindows(&windows);
    delegate.setTrayHost(&trayHost);
    delegate.setAppearance(&appearance);
    delegate.launch(arguments);
    // Start-up leaves freed heap behind (keymap compilation, font set-up, the first listing); hand
    // it back once the program has settled, since it will mostly idle in the tray.
    QTimer::singleShot(2000, [] { malloc_trim(0); });
    return app.exec();
}
