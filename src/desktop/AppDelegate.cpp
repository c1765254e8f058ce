#include "AppDelegate.h"

#include "Appearance.h"
#include "Brand.h"
#include "SingleInstance.h"
#include "TrayHost.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QWindow>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

QPixmap drawn(int size, const std::function<void(QPainter&, double)>& draw) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size / 22.0);
    return pm;
}

} // namespace

QIcon AppDelegate::applicationIcon() {
    QIcon drawnIcon;
    for (int size : {16, 22, 32, 48, 64, 128, 256}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 128.0, size / 128.0);
        // The installed io.glintfold.Glintfold.svg, drawn: a white viewfinder on the accent colour.
        p.setPen(Qt::NoPen);
        p.setBrush(accentColor());
        p.drawRoundedRect(QRectF(4, 4, 120, 120), 28, 28);
        p.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        for (auto [x, y, dx, dy] :
             {std::tuple{30, 30, 1, 1}, {98, 30, -1, 1}, {30, 98, 1, -1}, {98, 98, -1, -1}})
            p.drawPolyline(QList<QPointF>{
                {double(x), double(y + dy * 18)}, {double(x), double(y)}, {double(x + dx * 18), double(y)}});
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(64, 64), 13, 13);
        p.end();
        drawnIcon.addPixmap(pm);
    }
    return QIcon::fromTheme(u"io.glintfold.Glintfold"_s, drawnIcon);
}

QColor AppDelegate::iconColor(bool darkPanel) {
    // The symbolic icons' own grey on light panels; near-white on dark ones.
    return darkPanel ? QColor(0xeb, 0xeb, 0xeb) : QColor(0x2e, 0x34, 0x36);
}

QIcon AppDelegate::idleIcon(bool darkPanel, bool themed) {
    const QColor color = iconColor(darkPanel);
    QIcon icon;
    for (int size : {16, 22, 32, 44, 64}) {
        icon.addPixmap(drawn(size, [color](QPainter& p, double k) {
            // A viewfinder: four corner brackets around a dot.
            p.setPen(QPen(color, 1.8 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const double a = 3 * k, b = 19 * k, l = 5 * k;
            for (auto [x, y, dx, dy] : {std::tuple{a, a, 1, 1}, {b, a, -1, 1}, {a, b, 1, -1}, {b, b, -1, -1}})
                p.drawPolyline(QList<QPointF>{{x, y + dy * l}, {x, y}, {x + dx * l, y}});
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QPointF(11 * k, 11 * k), 2.6 * k, 2.6 * k);
        }));
    }
    return themed ? QIcon::fromTheme(idleIconName, icon) : icon;
}

QIcon AppDelegate::capturedIcon(bool darkPanel, bool themed) {
    const QColor color = iconColor(darkPanel);
    QIcon icon;
    for (int size : {16, 22, 32, 44, 64}) {
        icon.addPixmap(drawn(size, [color](QPainter& p, double k) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QRectF(2 * k, 2 * k, 18 * k, 18 * k));
            p.setCompositionMode(QPainter::CompositionMode_Clear); // the check mark cut out of the disc
            p.setPen(QPen(Qt::black, 2.2 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QList<QPointF>{{6.5 * k, 11 * k}, {9.5 * k, 14 * k}, {15.5 * k, 8 * k}});
        }));
    }
    return themed ? QIcon::fromTheme(capturedIconName, icon) : icon;
}

AppDelegate::AppDelegate(AppModel& model, SingleInstance& instance, Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_instance(instance)
    , m_preferences(preferences) {
    m_flash.setSingleShot(true);
    m_flash.setInterval(450);
    connect(&m_flash, &QTimer::timeout, this, [this] { updateTrayIcon(); });
    connect(&m_menu, &QMenu::aboutToShow, this, &AppDelegate::rebuildMenu);
    connect(&m_instance, &SingleInstance::captureRequested, this,
            [this](bool toClipboard, const SingleInstance::Reply& reply) {
                // Every capture taken is answered, also by an instance that is handing over.
                ++m_unanswered;
                const QPointer<AppDelegate> self(this);
                const auto answer = [self, reply](const QString& line) {
                    reply(line);
                    if (self && --self->m_unanswered == 0 && self->m_quitting)
                        self->quitWhenAnswered();
                };
                const auto done = [answer](const Result<QString, CaptureError>& result) {
                    answer(result.ok() ? u"ok "_s + result.value()
                                       : u"error "_s + result.error().errorDescription());
                };
                const bool started =
                    toClipboard ? m_model.captureToClipboard(done) : m_model.captureNow(done);
                if (!started)
                    answer(u"error 영역 지정 화면이 열려 있어 캡처하지 않았습니다."_s);
            });
    connect(&m_instance, &SingleInstance::reopenRequested, this, [this](const QString& window) {
        if (!m_windows)
            return;
        if (window == u"mini"_s)
            m_windows->showMini();
        else if (window == u"settings"_s)
            m_windows->showSettings();
        else
            m_windows->showLibrary();
    });
    connect(&m_instance, &SingleInstance::quitRequested, this, [this] {
        m_model.hotkeys().unregisterHotkey();
        m_model.clipboardHotkeys().unregisterHotkey();
        quitWhenAnswered();
    });
}

void AppDelegate::quitWhenAnswered() {
    m_quitting = true;
    // Posted: it counts also before the event loop runs, where Qt 6 ignores a quit.
    if (m_unanswered == 0)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool AppDelegate::launch(const QStringList& arguments) {
    const SingleInstance::Claim claim = m_instance.takeOver();
    if (claim == SingleInstance::Claim::noBus) {
        std::fputs(
            "Glintfold: D-Bus 세션 버스가 없어 시작하지 않습니다. 버스 없이는 Glintfold가 하나만 실행되도록 "
            "지킬 수 없고, 단축키와 명령이 실행 중인 Glintfold에 닿지 않습니다. 데스크톱 세션 안에서 실행해 "
            "주세요.\n",
            stderr);
        return false;
    }
    if (claim == SingleInstance::Claim::refused) {
        std::fprintf(
            stderr,
            "Glintfold: 다른 프로그램이 Glintfold의 이름(%s)을 차지하고 놓지 않아 시작하지 않습니다.\n",
            qPrintable(SingleInstance::serviceName));
        return false;
    }

    const auto trayPresentNow = [this] {
        return m_trayHost ? m_trayHost->isPresent() : QSystemTrayIcon::isSystemTrayAvailable();
    };
    const bool trayPresent = trayPresentNow();
    if (trayPresent)
        showTrayIcon();
    // With no tray, closing the last window (the settings of a "--show-settings" start, say) would
    // leave a program that nothing shows and nothing reaches but the command line: the mini window
    // stays behind instead.
    connect(qApp, &QGuiApplication::lastWindowClosed, this, [this, trayPresentNow] {
        if (m_windows && !trayPresentNow() && !m_quitting)
            m_windows->showMini();
    });
    if (m_trayHost)
        connect(m_trayHost, &TrayHost::appeared, this, &AppDelegate::showTrayIcon);

    connect(&m_model, &AppModel::captured, this, &AppDelegate::flash);
    connect(&m_model, &AppModel::needsLibrary, this, [this] {
        if (m_windows)
            m_windows->showLibrary();
    });
    connect(&m_model, &AppModel::relaunchForPermission, this, &AppDelegate::relaunchToRequestPermission);
    connect(&m_model, &AppModel::regionSelectionActiveChanged, this, [this](bool active) {
        if (m_windows)
            m_windows->setHiddenForRegionSelection(active);
    });
    m_model.start();
    // One of our windows coming to the front is the desktop's "became active".
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        m_model.refreshPermission();
        m_model.reload();
    });

    if (claim == SingleInstance::Claim::tookOver) {
        // The older instance lets go of its key grabs before it quits: grab them once it has gone,
        // and once more after a while, in case a grab was still refused.
        connect(&m_instance, &SingleInstance::olderInstanceGone, this, [this] { m_model.registerHotkey(); });
        QTimer::singleShot(1500, this, [this] { m_model.registerHotkey(); });
    }
    const bool firstLaunch = !m_preferences.flag(didLaunchBeforeKey);
    const bool showsLibrary = firstLaunch || arguments.contains(u"--show-library"_s);
    if (m_windows && showsLibrary) {
        m_preferences.setValue(didLaunchBeforeKey, true);
        m_windows->showLibrary();
    }
    if (!trayPresent) {
        // Without a tray the program would have no surface once its windows close: the mini window
        // stands in until a tray appears, and starting the program again shows the library.
        // Said as it is: the mini window now, or once the window shown instead is closed.
        const bool miniNow = m_windows && !showsLibrary && !arguments.contains(u"--show-settings"_s);
        std::fputs(miniNow
                       ? "Glintfold: 시스템 트레이가 없어 미니 창을 띄웁니다. 트레이가 생기면 아이콘이 "
                         "나타납니다.\n"
                       : "Glintfold: 시스템 트레이가 없어, 창을 닫으면 미니 창이 남습니다. 트레이가 생기면 "
                         "아이콘이 나타납니다.\n",
                   stderr);
        if (miniNow)
            m_windows->showMini();
    }
    if (arguments.contains(u"--request-permission"_s))
        m_model.requestPermission();
    if (m_windows && arguments.contains(u"--show-mini"_s))
        m_windows->showMini();
    if (m_windows && arguments.contains(u"--show-settings"_s))
        m_windows->showSettings();
    return true;
}

void AppDelegate::relaunchToRequestPermission() {
    const Launcher launch = m_launch ? m_launch : [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    if (!launch(QCoreApplication::applicationFilePath(), relaunchArguments))
        QTimer::singleShot(0, this, [this] { m_model.requestPermission(); });
}

void AppDelegate::showTrayIcon() {
    if (m_tray)
        return;
    m_statusNotifier = !m_trayHost || m_trayHost->hasStatusNotifierHost();
    drawIcons();
    m_tray = new QSystemTrayIcon(m_idleIcon, this);
    m_tray->setToolTip(u"Glintfold"_s);
    m_tray->setContextMenu(&m_menu);
    // The Linux convention: a left click opens the program's window, the right one the menu.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_windows)
            m_windows->showLibrary();
        else if (reason == QSystemTrayIcon::Context)
            showMenuAsked();
    });
    m_tray->show();
    // An X11 tray embeds the icon a moment after it is shown; its panel's colour can be read then.
    if (!m_statusNotifier)
        for (const int ms : {600, 2500})
            QTimer::singleShot(ms, this, [this] { followPanel(); });
}

void AppDelegate::showMenuAsked() {
    // A host that draws no menus of its own (swaybar) asks the item to show its menu (the
    // StatusNotifierItem's ContextMenu), which Qt 6.4 passes on and leaves at that: the menu is ours
    // to open. On X11 at the pointer. A Wayland client can open a menu only from a window of its
    // own: the mini window comes up, and the menu from it. (Opening, it fills itself anew.)
    if (QGuiApplication::platformName() == u"xcb"_s) {
        m_menu.popup(QCursor::pos());
        return;
    }
    if (!m_windows)
        return;
    m_windows->showMini();
    QTimer::singleShot(250, this, [this] {
        QWindow* from = QGuiApplication::focusWindow();
        if (!from)
            return;
        m_menu.winId();
        m_menu.windowHandle()->setTransientParent(from);
        m_menu.popup(from->geometry().bottomLeft());
    });
}

void AppDelegate::followPanel() {
    if (darkPanel() == m_drawnForDarkPanel)
        return;
    drawIcons();
    updateTrayIcon();
}

void AppDelegate::setAppearance(Appearance* appearance) {
    m_appearance = appearance;
    connect(appearance, &Appearance::schemeChanged, this, [this] {
        drawIcons();
        updateTrayIcon();
    });
}

std::optional<bool> AppDelegate::barIsDark(const QString& currentDesktop) {
    // swaybar (#323232) and Hyprland's usual Waybar draw dark bars whatever the programs' colour
    // scheme, and show an icon as it comes, recolouring nothing.
    for (const QString& desktop : currentDesktop.split(u':', Qt::SkipEmptyParts))
        if (desktop.compare(u"sway"_s, Qt::CaseInsensitive) == 0 ||
            desktop.compare(u"Hyprland"_s, Qt::CaseInsensitive) == 0)
            return true;
    return std::nullopt;
}

bool AppDelegate::darkPanel() const {
    // An X11 tray may say which colour it wants, or else shows its own colour behind the icon; a
    // status notifier host draws the themed icon in its panel's colours, and follows the desktop's
    // preference; a wlroots desktop's bar is dark.
    if (m_statusNotifier && m_barIsDark)
        return *m_barIsDark;
    if (m_trayHost && !m_statusNotifier) {
        if (const std::optional<QColor> foreground = m_trayHost->xembedForeground())
            return foreground->lightnessF() > 0.5;
        if (m_tray)
            if (const std::optional<QColor> panel = m_trayHost->xembedBackground(m_tray->geometry()))
                return panel->lightnessF() < 0.5;
    }
    return m_appearance && m_appearance->isDark();
}

// Made once per tray and appearance, not per capture: asking an X11 tray for its colours is a round
// trip to the server, and each icon is five drawings.
void AppDelegate::drawIcons() {
    const bool dark = darkPanel();
    m_drawnForDarkPanel = dark;
    // By name only to a host that colours symbolic icons for its panel (KDE's, GNOME's); a bar that
    // shows them as they are gets the pixels drawn for it.
    const bool themed = m_statusNotifier && !m_barIsDark;
    m_idleIcon = idleIcon(dark, themed);
    m_capturedIcon = capturedIcon(dark, themed);
}

void AppDelegate::updateTrayIcon() {
    if (m_tray)
        m_tray->setIcon(m_flash.isActive() ? m_capturedIcon : m_idleIcon);
}

void AppDelegate::flash() {
    if (m_tray)
        m_tray->setIcon(m_capturedIcon);
    m_flash.start(); // restarted by every capture: the mark stays until 450 ms after the last one
}

void AppDelegate::rebuildMenu() {
    // clear() drops the actions only: the submenus made last time would pile up, one set per opening.
    const QList<QMenu*> submenus = m_menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    m_menu.clear();
    qDeleteAll(submenus);
    fill(m_menu, StatusMenu::entries(m_model));
}

void AppDelegate::fill(QMenu& menu, const QList<MenuEntry>& entries) {
    // The choices of which exactly one holds (full screen or region, a display, a folder) are radio
    // items, in the menu's drawing and in what a StatusNotifierItem host is told (DBusMenu's
    // toggle-type "radio"); each group goes with its first action when the menu is built anew.
    using Action = MenuEntry::Action;
    QHash<Action, QActionGroup*> groups;
    const auto groupOf = [](Action kind) { return kind == Action::useRegion ? Action::useFullScreen : kind; };
    for (const MenuEntry& entry : entries) {
        if (entry.isSeparator) {
            menu.addSeparator();
            continue;
        }
        // Folder and display names come from outside: a "&" in them is a letter, not a mnemonic.
        const QString title = QString(entry.title).replace(u'&', u"&&"_s);
        QAction* action = nullptr;
        if (!entry.submenu.isEmpty()) {
            QMenu* sub = menu.addMenu(title);
            fill(*sub, entry.submenu);
            action = sub->menuAction();
        } else {
            action = menu.addAction(title);
        }
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        if (entry.data)
            action->setData(*entry.data);
        const Action kind = entry.action;
        // "전체 화면" over several displays is a submenu of them, and still the choice beside "지정 영역".
        const Action choice = !entry.submenu.isEmpty() && entry.submenu.first().action == Action::useDisplay
                                  ? Action::useFullScreen
                                  : kind;
        if (entry.checkable && (choice == Action::useFullScreen || choice == Action::useRegion ||
                                choice == Action::useDisplay || choice == Action::useFolder)) {
            QActionGroup*& group = groups[groupOf(choice)];
            if (!group)
                group = new QActionGroup(action);
            group->addAction(action);
        }
        const bool window =
            kind == Action::openLibrary || kind == Action::openMini || kind == Action::openSettings;
        if (window && !m_windows)
            action->setEnabled(false);
        if (kind == Action::none || !entry.submenu.isEmpty())
            continue;
        const std::optional<QString> data = entry.data;
        connect(action, &QAction::triggered, this, [this, kind, data] {
            switch (kind) {
            case MenuEntry::Action::quit:
                QCoreApplication::quit();
                return;
            case MenuEntry::Action::openLibrary:
                m_windows->showLibrary();
                return;
            case MenuEntry::Action::openMini:
                m_windows->showMini();
                return;
            case MenuEntry::Action::openSettings:
                m_windows->showSettings();
                return;
            default:
                StatusMenu::perform(kind, data, m_model);
            }
        });
    }
}

} // namespace glintfold
