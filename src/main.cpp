// Wiring only: the command line, or the program in the tray.
#include "CommandLine.h"
#include "DesktopAdapters.h"
#include "SettingsStore.h"
#include "X11ScreenCapturer.h"
#include "XcbConnection.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

using namespace glintfold;

int main(int argc, char** argv)
{
    QGuiApplication::setOrganizationName(QStringLiteral("Glintfold"));
    QGuiApplication::setApplicationName(QStringLiteral("Glintfold"));
    QGuiApplication::setApplicationVersion(QStringLiteral(GLINTFOLD_VERSION));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QTextStream out(stdout), err(stderr);
    if (CommandLine::handles(arguments)) {
        // Commands need no window system of Qt's own: X11 is reached through our own connection.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        SystemPreferences preferences;
        SettingsStore store(preferences);
        X11ScreenPermission permission;
        const auto connection = x11::XcbConnection::open();
        std::unique_ptr<x11::X11ScreenCapturer> capturer;
        if (connection)
            capturer = std::make_unique<x11::X11ScreenCapturer>(connection, permission);
        return CommandLine::run(arguments, store, capturer.get(), {out, err});
    }

    // The tray program (hotkeys, library, settings) is not part of this build yet.
    err << CommandLine::usage();
    err << QStringLiteral("\n트레이 프로그램은 아직 이 빌드에 들어 있지 않습니다. 위의 명령을 사용해 주세요.\n");
    err.flush();
    return 1;
}
