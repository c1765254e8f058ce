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
#include <QTemporaryFile>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// X11 keeps clipboard contents in the program that offers them: a process of our own, detached from
// the command, holds the PNG until another program takes the clipboard over.
constexpr char serveClipboardSwitch[] = "--serve-clipboard";

bool startClipboardServer(const QString& program, const QByteArray& png) {
    QTemporaryFile file(SingleInstance::socketPath() + u".clip-XXXXXX"_s);
    file.setAutoRemove(false);
    if (!file.open() || file.write(png) != png.size())
        return false;
    file.close();
    if (!QProcess::startDetached(program, {QString::fromLatin1(serveClipboardSwitch), file.fileName()})) {
        file.remove();
        return false;
    }
    return true;
}

int serveClipboard(int argc, char** argv, const QString& path) {
    // Only the hand-over files this program makes in the private runtime folder: the file is deleted
    // once read, so no other path may be named here.
    const QFileInfo handOver(path);
    const QFileInfo expected(SingleInstance::socketPath() + u".clip-"_s);
    if (handOver.absolutePath() != expected.absolutePath() ||
        !handOver.fileName().startsWith(expected.fileName()) || handOver.isSymLink() ||
        handOver.ownerId() != ::getuid())
        return 2;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray png = file.readAll();
    file.remove();
    SystemClipboard().setPng(png);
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
    hooks.serveClipboard = [argv](const QByteArray& png) {
        return startClipboardServer(QString::fromLocal8Bit(argv[0]), png);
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
    if (arguments.size() == 2 && arguments[0] == QLatin1StringView(serveClipboardSwitch))
        return serveClipboard(argc, argv, arguments[1]);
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
