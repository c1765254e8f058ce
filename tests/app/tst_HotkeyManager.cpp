#include "FakeDesktop.h"
#include "HotkeyManager.h"

#include <QTest>

using namespace glintfold;

class TestHotkeyManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pressesAreRoutedById() {
        test::FakeHotkeyBackend backend;
        HotkeyManager capture(1, backend), clipboard(2, backend);
        int captures = 0, clips = 0;
        capture.onFire = [&] { ++captures; };
        clipboard.onFire = [&] { ++clips; };
        QVERIFY(capture.registerHotkey(Hotkey::defaultHotkey()));
        QVERIFY(clipboard.registerHotkey(Hotkey::clipboardDefault()));
        backend.press(1);
        QCOMPARE(captures, 0); // delivered later, as its own job
        QTRY_COMPARE(captures, 1);
        QCOMPARE(clips, 0);
        backend.press(2);
        QTRY_COMPARE(clips, 1);
        QCOMPARE(captures, 1);
    }

    void callbackCurrentAtDeliveryRuns() {
        test::FakeHotkeyBackend backend;
        HotkeyManager manager(1, backend);
        QString ran;
        manager.onFire = [&] { ran = QStringLiteral("old"); };
        // The press is already under way when onFire is replaced. The callback is looked up at
        // delivery, so "new" runs and "old" never does.
        backend.press(1);
        manager.onFire = [&] { ran = QStringLiteral("new"); };
        QTRY_COMPARE(ran, QStringLiteral("new"));
        manager.onFire = nullptr;
        backend.press(1);
        // Keeps the event loop turning long enough for the press to be delivered while onFire is
        // empty.
        QTest::qWait(10); // nothing to run, nothing crashes
    }

    void registrationReplacesAndFailureLeavesNone() {
        test::FakeHotkeyBackend backend;
        HotkeyManager manager(1, backend);
        QVERIFY(manager.registerHotkey(Hotkey::defaultHotkey()));
        QVERIFY(manager.registerHotkey(Hotkey::defaultHotkey())); // again: removed, then registered again
        QCOMPARE(backend.registered.at(1), Hotkey::defaultHotkey());

        const Hotkey taken{96, HotkeyModifiers{HotkeyModifiers::super}};
        backend.refused.insert(taken);
        QVERIFY(!manager.registerHotkey(taken));
        QVERIFY(!manager.isRegistered());
        QVERIFY(!backend.registered.contains(1)); // the old combination no longer fires either

        manager.unregisterHotkey(); // unregistered already: nothing happens
        QVERIFY(manager.registerHotkey(Hotkey::clipboardDefault()));
        manager.unregisterHotkey();
        QVERIFY(!backend.registered.contains(1));
    }

    // A key the backend takes after refusing it at first (a holder let go) is the manager's, and
    // unregistering reaches the backend whatever the manager last heard: a key taken late, or one the
    // backend is still waiting for, is let go too.
    void aKeyTakenLaterIsLetGo() {
        test::FakeHotkeyBackend backend;
        HotkeyManager manager(1, backend);
        const Hotkey held{96, {}};
        backend.refused.insert(held);
        QVERIFY(!manager.registerHotkey(held));
        backend.registered[1] = held; // the backend took it after all
        backend.answer(1, true);
        QVERIFY(manager.isRegistered());
        backend.answer(2, false); // another manager's key
        QVERIFY(manager.isRegistered());
        manager.unregisterHotkey();
        QVERIFY(!manager.isRegistered());
        QVERIFY(!backend.registered.contains(1));
    }
};

// No window is needed, but an application object is, since its event loop delivers the presses.
QTEST_GUILESS_MAIN(TestHotkeyManager)
#include "tst_HotkeyManager.moc"
