#pragma once

#include "AppModel.h"
#include "StatusMenu.h"
#include "WindowCoordinating.h"

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>

namespace glintfold {

class SingleInstance;
class TrayHost;

// The program in the tray: the status icon and its menu (rebuilt from the model each time it opens),
// the check-mark flash after each capture, the switches, and taking over from an older instance.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    static inline const QString didLaunchBeforeKey = QStringLiteral("didLaunchBefore");

    AppDelegate(AppModel& model, SingleInstance& instance, Preferences& preferences,
                QObject* parent = nullptr);

    // The library, mini and settings windows; without them those menu items are disabled.
    void setWindows(WindowCoordinating* windows) { m_windows = windows; }
    // Tells when a tray is there for the status icon. Without it, Qt's answer at launch is taken.
    void setTrayHost(TrayHost* host) { m_trayHost = host; }

    // Finished launching: take over, tray, callbacks, start, the first-launch library and the
    // switches "--show-library", "--request-permission", "--show-mini", "--show-settings".
    void launch(const QStringList& arguments);

    // Starts a program detached from this one; true when it started. Replaceable for tests.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    void setLauncher(Launcher launcher) { m_launch = std::move(launcher); }
    static inline const QStringList relaunchArguments{QStringLiteral("--request-permission"),
                                                      QStringLiteral("--show-library")};
    // After the permission record was erased: a fresh instance of this executable, which takes over
    // from this one, asks for the permission and shows the library. If it cannot start, this
    // instance asks itself.
    void relaunchToRequestPermission();

    // The menu as it would open now (for tests and for the tray).
    void rebuildMenu();
    [[nodiscard]] QMenu& menu() { return m_menu; }
    // The status icon, once a tray took it.
    [[nodiscard]] QSystemTrayIcon* trayIcon() const { return m_tray; }

    // The viewfinder, and the check mark shown for 450 ms after each capture.
    [[nodiscard]] static QIcon idleIcon();
    [[nodiscard]] static QIcon capturedIcon();
    [[nodiscard]] bool isFlashing() const { return m_flash.isActive(); }

private:
    void showTrayIcon();
    void flash();
    void fill(QMenu& menu, const QList<MenuEntry>& entries);

    AppModel& m_model;
    SingleInstance& m_instance;
    Preferences& m_preferences;
    WindowCoordinating* m_windows = nullptr;
    TrayHost* m_trayHost = nullptr;
    QMenu m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    QTimer m_flash;
    Launcher m_launch;
};

} // namespace glintfold
