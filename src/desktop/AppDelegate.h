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

class Appearance;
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
    // The desktop's light or dark preference, which the drawn status icon follows.
    void setAppearance(Appearance* appearance);

    // Finished launching: take over, tray, callbacks, start, the first-launch library and the
    // switches "--show-library", "--request-permission", "--show-mini", "--show-settings". False,
    // with the reason said on the error stream, when this instance must not run: another program
    // holds the program's name, or there is no session bus to keep it the only one.
    [[nodiscard]] bool launch(const QStringList& arguments);

    // Quits once every capture that was asked for from outside has been answered (at once when none
    // is under way): a newer instance took over, or the session is ending.
    void quitWhenAnswered();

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

    // The viewfinder, and the check mark shown for 450 ms after each capture. Themed: the installed
    // symbolic icons, which a StatusNotifierItem host recolours for its panel. Drawn, dark for a
    // light panel or light for a dark one: for an X11 tray, which shows the pixels it is given, and
    // where the symbolic icons are not installed.
    static inline const QString idleIconName = QStringLiteral("io.glintfold.Glintfold-symbolic");
    static inline const QString capturedIconName = QStringLiteral("io.glintfold.Glintfold-captured-symbolic");
    [[nodiscard]] static QIcon idleIcon(bool darkPanel, bool themed);
    [[nodiscard]] static QIcon capturedIcon(bool darkPanel, bool themed);
    // The program's own icon for every window: the installed one, else the same picture drawn.
    [[nodiscard]] static QIcon applicationIcon();
    // The colour the icons are drawn in on a light or a dark panel.
    [[nodiscard]] static QColor iconColor(bool darkPanel);
    // Whether the bar of the desktop named by XDG_CURRENT_DESKTOP is known to be dark (true) for
    // every colour scheme; none where the bar follows the scheme or is not known.
    [[nodiscard]] static std::optional<bool> barIsDark(const QString& currentDesktop);
    [[nodiscard]] bool isFlashing() const { return m_flash.isActive(); }

private:
    void showTrayIcon();
    void drawIcons();
    // Draws the icons again where the panel behind them turns out to be of the other lightness.
    void followPanel();
    // The tray host asked for the menu (a right click where the host draws none).
    void showMenuAsked();
    void updateTrayIcon();
    [[nodiscard]] bool darkPanel() const;
    void flash();
    void fill(QMenu& menu, const QList<MenuEntry>& entries);

    AppModel& m_model;
    SingleInstance& m_instance;
    Preferences& m_preferences;
    WindowCoordinating* m_windows = nullptr;
    TrayHost* m_trayHost = nullptr;
    Appearance* m_appearance = nullptr;
    bool m_statusNotifier = false;    // the icon went to a StatusNotifierItem host rather than an X11 tray
    QIcon m_idleIcon, m_capturedIcon; // drawn for the tray and appearance at hand
    QMenu m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_drawnForDarkPanel = false;
    const std::optional<bool> m_barIsDark = barIsDark(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    QTimer m_flash;
    Launcher m_launch;
    int m_unanswered = 0; // captures asked for from outside, not answered yet
    bool m_quitting = false;
};

} // namespace glintfold
