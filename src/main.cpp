// Wiring only: the command line, or the program in the tray with the real desktop services.
#include "AppDelegate.h"
#include "AppModel.h"
#include "Appearance.h"
#include "Autostart.h"
#include "BackgroundReader.h"
#include "ClipboardHandOver.h"
#include "CommandLine.h"
#include "DesktopAdapters.h"
#include "FreedMemory.h"
#include "LazyWindows.h"
#include "QtDialogs.h"
#include "QuitSignals.h"
#include "ReadAhead.h"
#include "RecognizerModule.h"
#include "SandboxPortals.h"
#include "SessionChoice.h"
#include "SessionProbe.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "SystemPreferences.h"
#include "TextIndex.h"
#include "ThumbnailCache.h"
#include "TrayHost.h"
#include "ViewModel.h"
#include "ViewRules.h"
#include "WaylandDesktop.h"
#include "WaylandDisplay.h"
#include "WaylandScreenCapturer.h"
#include "X11Desktop.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <malloc.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// Where a module of ours (the windows, the text recogniser) lies, seen from the program: the build
// tree is laid out as the installation is.
QStringList modulePaths(const QString& file) {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/" GLINTFOLD_MODULES_RELATIVE "/") +
            file};
}

int runCommand(int argc, char** argv, const QStringList& arguments,
               std::optional<SessionChoice::Session> session) {
    // Commands need no window system of Qt's own (the screen is reached through our own connection),
    // and a GUI application would spend a quarter of a capture's time setting up and tearing down
    // its font database.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    SystemPreferences preferences;
    SettingsStore store(preferences);
    x11::X11ScreenPermission x11Permission;
    std::unique_ptr<wayland::PortalPermission> waylandPermission;
    std::shared_ptr<x11::XcbConnection> connection;
    std::unique_ptr<ScreenCapturing> capturer;
    if (session == SessionChoice::Session::wayland) {
        const auto probe = wayland::WaylandDisplay::connect();
        if (probe) {
            if (!wayland::usesScreenCopy(*probe))
                wayland::PortalPermission::registerApplication();
            waylandPermission = std::make_unique<wayland::PortalPermission>(wayland::usesScreenCopy(*probe));
            auto wayland = std::make_unique<wayland::WaylandScreenCapturer>(*waylandPermission);
            wayland->setAsking([] {
                std::fprintf(stderr, "Glintfold: %s\n",
                             ViewRules::askingToast().subtitle.toLocal8Bit().constData());
            });
            capturer = std::move(wayland);
        }
    } else if (session == SessionChoice::Session::x11 && (connection = x11::XcbConnection::open())) {
        capturer =
            std::make_unique<x11::X11ScreenCapturer>(connection, x11Permission, x11::qtScale(*connection));
    }
    CommandLine::Hooks hooks;
    hooks.runningInstance = [&err](const QString& request) {
        return SingleInstance::ask(
            request, SingleInstance::captureAnswerMs, QDBusConnection::sessionBus(), [&err] {
                err << u"Glintfold: 실행 중인 Glintfold가 캡처하기를 기다리고 있습니다…"_s << Qt::endl;
            });
    };
    hooks.serveClipboard = [](const QByteArray& png) {
        return ClipboardHandOver::start(QCoreApplication::applicationFilePath(), png);
    };
    hooks.makeRecognizer = RecognizerModule::maker(modulePaths(QStringLiteral("libglintfold_ocr.so")));
    hooks.textCacheFolder = TextIndex::defaultFolder();
    return CommandLine::run(arguments, store, capturer.get(), {out, err}, hooks);
}

} // namespace

int main(int argc, char** argv) {
    mapLargeBuffersApart();
    QCoreApplication::setOrganizationName(u"Glintfold"_s);
    QCoreApplication::setApplicationName(u"Glintfold"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(GLINTFOLD_VERSION));
    // The desktop entry's name, which is the Wayland app id: a desktop names and draws the program
    // after it, and GNOME shows its access dialog only for a focused app it knows by that id.
    QGuiApplication::setDesktopFileName(u"io.glintfold.Glintfold"_s);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QString noDisplay;
    const std::optional<SessionChoice::Session> session =
        SessionChoice::choose(arguments, SessionChoice::Environment::current(), &noDisplay);
    if (arguments.value(0) == QLatin1StringView(ClipboardHandOver::serveSwitch))
        return arguments.size() == 1 && session ? ClipboardHandOver::serve(argc, argv, *session) : 2;
    if (CommandLine::handles(arguments))
        return runCommand(argc, argv, arguments, session);
    // Said before Qt loads a platform: Qt's own failure would abort the process.
    if (session)
        noDisplay = SessionProbe::failure(*session).value_or(QString());
    if (!session || !noDisplay.isEmpty()) {
        std::fprintf(stderr, "Glintfold: %s\n", noDisplay.toLocal8Bit().constData());
        return 1;
    }

    const bool onWayland = *session == SessionChoice::Session::wayland;
    qputenv("QT_QPA_PLATFORM", onWayland ? "wayland" : "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the program lives in the tray
    // Started again (the application menu, a quick action, "--show-…"): the running program shows
    // the window instead. The other switches ("--replace", the permission relaunch) take over.
    if (const std::optional<QString> window = SingleInstance::windowAskedFor(arguments);
        window && SingleInstance::reopen(QCoreApplication::applicationVersion(), *window))
        return 0;
    QApplication::setWindowIcon(AppDelegate::applicationIcon());
    useUiFontFamily();
    if (!QtDialogs::installQtTranslations())
        std::fputs("Glintfold: Qt의 한국어 번역(qt6-translations-l10n)이 없어 파일 대화상자 일부가 영어로 "
                   "보입니다.\n",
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

    ClipboardHandOver::keepOnQuit(desktop->clipboard());
    SystemFolderWatching folders;
    CanberraShutterSound sound;
    QtDialogs dialogs;
    SystemFileManager files;
    SystemClock clock;
    SystemPreferences preferences;
    SettingsStore store(preferences);
    AppModel model(store, desktop->capturer(),
                   {desktop->hotkeys(), desktop->regionSelector(), desktop->toast(), folders,
                    desktop->clipboard(), sound, dialogs, files, desktop->permission(), desktop->displays(),
                    clock},
                   QStringLiteral(GLINTFOLD_VERSION));
    QObject::connect(desktop.get(), &PlatformDesktop::displaysChanged, &model, &AppModel::refreshDisplays);
    ViewModel views(model, preferences);
    Autostart autostart;
    BackgroundPortalLoginStart sandboxAutostart(QDBusConnection::sessionBus(), preferences);
    // The sandbox's own autostart folder is one the desktop never reads.
    views.settings()->setAutostart(insideFlatpak() ? static_cast<LoginStart*>(&sandboxAutostart)
                                                   : &autostart);
    LazyWindows windows({&model, &views,
                         [](const QString& path, int maxPixel, bool onScreen) {
                             return ThumbnailCache::shared().image(path, maxPixel, onScreen);
                         },
                         &preferences,
                         [&model] {
                             model.refreshPermission();
                             model.reload();
                         },
                         [&model] { model.reload(); }, desktop->tilesWindows()},
                        modulePaths(QStringLiteral("libglintfold_ui.so")));
    const MakeRecognizer makeRecognizer =
        RecognizerModule::maker(modulePaths(QStringLiteral("libglintfold_ocr.so")));
    model.setTextReading(
        {TextIndex(TextIndex::defaultFolder()), makeRecognizer, RecognizerModule::modelsInstalled()});
    BackgroundReader reader(TextIndex(TextIndex::defaultFolder()), makeRecognizer);
    readAhead(model, reader);
    SingleInstance instance;
    TrayHost trayHost(
        onWayland ? TrayHost::XEmbed{}
                  : TrayHost::XEmbed{[&desktop] { return desktop->hasXEmbedTray(); },
                                     [&desktop] { return desktop->xembedTrayForeground(); },
                                     [&desktop](const QRect& area) { return desktop->screenPixels(area); }});
    Appearance appearance;
    PaletteFollower palette(appearance);
    AppDelegate delegate(model, instance, preferences);
    delegate.setWindows(&windows);
    delegate.setTrayHost(&trayHost);
    delegate.setAppearance(&appearance);
    if (!delegate.launch(arguments))
        return 1;
    QuitSignals::install([&delegate] { delegate.quitWhenAnswered(); });
    // Start-up leaves freed heap behind (keymap compilation, font set-up, the first listing); hand
    // it back once the program has settled, since it will mostly idle in the tray.
    QTimer::singleShot(2000, [] { malloc_trim(0); });
    return app.exec();
}
