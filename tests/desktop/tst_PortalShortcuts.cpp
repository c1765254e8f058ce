#include "FakePortal.h"
#include "PortalShortcuts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace glintfold;
using namespace glintfold::wayland;
using namespace Qt::StringLiterals;

// The GlobalShortcuts backend against a portal that follows the published interface
// (tests/support/fake_portal.py), on the private session bus this test runs in.
class TestPortalShortcuts : public QObject {
    Q_OBJECT

    QProcess m_portal;

    void startPortal(const QString& shortcuts) { startFakePortal(m_portal, {u"--shortcuts"_s, shortcuts}); }

    static void hand(const QString& method, const QStringList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s,
                                                           u"/org/freedesktop/portal/desktop"_s,
                                                           u"io.glintfold.FakePortal"_s, method);
        for (const QString& a : arguments)
            call << a;
        QCOMPARE(QDBusConnection::sessionBus().call(call).type(), QDBusMessage::ReplyMessage);
    }

private Q_SLOTS:
    void init() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void cleanup() {
        m_portal.kill();
        m_portal.waitForFinished();
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            u"org.freedesktop.portal.Desktop"_s));
    }

    void bindsAndDescribesTheKeys() {
        startPortal(u"bind"_s);
        QVERIFY(PortalShortcuts::available());
        PortalShortcuts shortcuts;
        QSignalSpy triggers(&shortcuts, &HotkeyBackend::triggersChanged);
        QSignalSpy registrations(&shortcuts, &HotkeyBackend::registrationChanged);
        QVERIFY(shortcuts.registerHotkey(1, Hotkey::defaultHotkey()));
        QVERIFY(shortcuts.registerHotkey(2, {25, {HotkeyModifiers::control, HotkeyModifiers::shift}}));
        QTRY_VERIFY(triggers.count() >= 1);
        QCOMPARE(shortcuts.triggerDescription(1), std::optional(u"F1"_s));
        QCOMPARE(shortcuts.triggerDescription(2), std::optional(u"Ctrl+Shift+9"_s));
        for (const auto& r : registrations)
            QVERIFY(r.at(1).toBool());
        QVERIFY(shortcuts.canConfigure());
        shortcuts.configure();

        // The user gives the capture another key in the desktop's settings.
        triggers.clear();
        hand(u"Rebind"_s, {u"capture"_s, u"Super+Print"_s});
        QTRY_COMPARE(triggers.count(), 1);
        QCOMPARE(shortcuts.triggerDescription(1), std::optional(u"Super+Print"_s));
    }

    // One activation is one press, however long the key is held; each id reaches its own number.
    void activationsArePresses() {
        startPortal(u"bind"_s);
        PortalShortcuts shortcuts;
        QSignalSpy pressed(&shortcuts, &HotkeyBackend::pressed);
        QSignalSpy triggers(&shortcuts, &HotkeyBackend::triggersChanged);
        shortcuts.registerHotkey(1, Hotkey::defaultHotkey());
        shortcuts.registerHotkey(2, Hotkey::clipboardDefault());
        QTRY_VERIFY(triggers.count() >= 1);
        hand(u"Press"_s, {u"capture"_s});
        hand(u"Press"_s, {u"capture"_s}); // held: the desktop repeats
        hand(u"Press"_s, {u"capture"_s});
        QTRY_COMPARE(pressed.count(), 1);
        QTest::qWait(100);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().value<std::uint32_t>(), 1u);
        hand(u"Release"_s, {u"capture"_s});
        hand(u"Press"_s, {u"capture"_s});
        QTRY_COMPARE(pressed.count(), 2);
        hand(u"Press"_s, {u"clipboard"_s});
        QTRY_COMPARE(pressed.count(), 3);
        QCOMPARE(pressed.last().first().value<std::uint32_t>(), 2u);
        // Unregistered: the desktop still sends it, the program no longer acts on it.
        shortcuts.unregisterHotkey(2);
        hand(u"Release"_s, {u"clipboard"_s});
        hand(u"Press"_s, {u"clipboard"_s});
        QTest::qWait(150);
        QCOMPARE(pressed.count(), 3);
    }

    void refusedBindIsReported() {
        startPortal(u"refuse"_s);
        PortalShortcuts shortcuts;
        QSignalSpy registrations(&shortcuts, &HotkeyBackend::registrationChanged);
        shortcuts.registerHotkey(1, Hotkey::defaultHotkey());
        shortcuts.registerHotkey(2, Hotkey::clipboardDefault());
        QTRY_COMPARE(registrations.count(), 2);
        for (const auto& r : registrations)
            QVERIFY(!r.at(1).toBool());
        QVERIFY(!shortcuts.triggerDescription(1));
    }

    // The portal lists the interface, but no desktop backend makes a session (xdg-desktop-portal 1.16
    // on sway): the keys are refused, and the way to bind them in the desktop's settings is given.
    void listedButNoSession() {
        startPortal(u"nosession"_s);
        QVERIFY(PortalShortcuts::available());
        PortalShortcuts shortcuts;
        QSignalSpy registrations(&shortcuts, &HotkeyBackend::registrationChanged);
        QSignalSpy triggers(&shortcuts, &HotkeyBackend::triggersChanged);
        QVERIFY(shortcuts.unavailableHint().isEmpty());
        shortcuts.registerHotkey(1, Hotkey::defaultHotkey());
        shortcuts.registerHotkey(2, Hotkey::clipboardDefault());
        QTRY_COMPARE(registrations.count(), 2);
        QCOMPARE(triggers.count(), 1);
        QVERIFY(!shortcuts.unavailableHint().isEmpty());
        QVERIFY(shortcuts.bindingLines().contains(u"capture --clipboard"_s));
        QVERIFY(!shortcuts.canConfigure());
    }

    // KDE Plasma 5.27 binds what the session was made with, with the preferred keys.
    void bindsWhatTheSessionNamed() {
        startPortal(u"kde"_s);
        PortalShortcuts shortcuts;
        QSignalSpy triggers(&shortcuts, &HotkeyBackend::triggersChanged);
        QSignalSpy registrations(&shortcuts, &HotkeyBackend::registrationChanged);
        shortcuts.registerHotkey(1, Hotkey::defaultHotkey());
        shortcuts.registerHotkey(2, Hotkey::clipboardDefault());
        QTRY_VERIFY(triggers.count() >= 1);
        QCOMPARE(shortcuts.triggerDescription(1), std::optional(u"F1"_s));
        QCOMPARE(shortcuts.triggerDescription(2), std::optional(u"F2"_s));
        for (const auto& r : registrations)
            QVERIFY(r.at(1).toBool());
        QVERIFY(shortcuts.unavailableHint().isEmpty());
    }

    // KDE Plasma keeps the keys after the program quits, under the session's token: the next start
    // (and the next login) finds F1 and F2 bound to it again, and asks nothing (a bind opens the
    // desktop's shortcut settings there). A new token each start found the keys held by the last.
    void keysSurviveARestart() {
        startPortal(u"kde"_s);
        const auto binds = [] {
            const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                u"org.freedesktop.portal.Desktop"_s, u"/org/freedesktop/portal/desktop"_s,
                u"io.glintfold.FakePortal"_s, u"Binds"_s));
            return reply.arguments().value(0).toUInt();
        };
        for (int start = 1; start <= 3; ++start) {
            const uint bindsBefore = binds();
            auto shortcuts = std::make_unique<PortalShortcuts>();
            QSignalSpy registrations(shortcuts.get(), &HotkeyBackend::registrationChanged);
            shortcuts->registerHotkey(1, Hotkey::defaultHotkey());
            shortcuts->registerHotkey(2, Hotkey::clipboardDefault());
            QTRY_COMPARE(registrations.count(), 2);
            for (const auto& r : registrations)
                QVERIFY2(r.at(1).toBool(), qPrintable(u"start %1"_s.arg(start)));
            QCOMPARE(shortcuts->triggerDescription(1), std::optional(u"F1"_s));
            QCOMPARE(shortcuts->triggerDescription(2), std::optional(u"F2"_s));
            QCOMPARE(binds(), bindsBefore); // nothing asked of the user
            shortcuts.reset();              // the program quits: its session closes
            QTest::qWait(100);
        }
    }

    // The desktop answers yes and binds no key: that is not another program holding the keys. The
    // settings say what happened and how to bind the command instead.
    void desktopBindsNothing() {
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        startPortal(u"empty"_s);
        PortalShortcuts shortcuts;
        QSignalSpy registrations(&shortcuts, &HotkeyBackend::registrationChanged);
        QSignalSpy triggers(&shortcuts, &HotkeyBackend::triggersChanged);
        shortcuts.registerHotkey(1, Hotkey::defaultHotkey());
        shortcuts.registerHotkey(2, Hotkey::clipboardDefault());
        QTRY_COMPARE(registrations.count(), 2);
        for (const auto& r : registrations)
            QVERIFY(!r.at(1).toBool());
        QCOMPARE(triggers.count(), 1);
        const QString hint = shortcuts.unavailableHint();
        QVERIFY2(hint.contains(u"하나도 연결하지 않았습니다"_s), qPrintable(hint));
        QVERIFY2(hint.contains(u"시스템 설정 › 단축키"_s), qPrintable(hint));
        QVERIFY(!hint.contains(u"GlobalShortcuts 포털)이 없습니다"_s));
        QVERIFY(shortcuts.bindingLines().contains(u"capture --clipboard"_s));
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    void noPortalNoShortcuts() {
        startPortal(u"none"_s);
        QVERIFY(!PortalShortcuts::available());
    }
};

QTEST_GUILESS_MAIN(TestPortalShortcuts)
#include "tst_PortalShortcuts.moc"
