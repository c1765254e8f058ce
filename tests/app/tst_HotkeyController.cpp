#include "AppFixture.h"
#include "HotkeyController.h"

#include <QSignalSpy>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {
using Fixture = test::AppFixture;
} // namespace

// The two system-wide keys and what the model learns of them.
class TestHotkeyController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changingTheHotkeyRegistersBoth() {
        Fixture f;
        const int registrations = f.desktop.hotkeys.registrations;
        const Hotkey f5{96, HotkeyModifiers{HotkeyModifiers::super}};
        f.desktop.hotkeys.refused.insert(f5);
        f.set([&](AppSettings& s) { s.hotkey = f5; });
        QCOMPARE(f.desktop.hotkeys.registrations, registrations + 2);
        QVERIFY(!f.model->hotkeyRegistered()); // another application holds it
        QVERIFY(f.model->clipboardHotkeyRegistered());
        QVERIFY(SettingsStore(f.prefs).load().hotkey == f5);
    }

    // A desktop that binds the keys itself answers after the registration, and may change its mind
    // later: each key's state follows, and is told only when it changes.
    void theDesktopAnswersLater() {
        test::FakeHotkeyBackend backend;
        HotkeyController keys(backend);
        QSignalSpy capture(&keys, &HotkeyController::captureRegisteredChanged);
        QSignalSpy clipboard(&keys, &HotkeyController::clipboardRegisteredChanged);
        QSignalSpy triggers(&keys, &HotkeyController::triggersChanged);
        keys.registerHotkeys(Hotkey::defaultHotkey(), Hotkey::clipboardDefault());
        QVERIFY(keys.captureRegistered() && keys.clipboardRegistered());
        QCOMPARE(backend.registered.at(keys.capture().id()), Hotkey::defaultHotkey());
        QCOMPARE(backend.registered.at(keys.clipboard().id()), Hotkey::clipboardDefault());
        QCOMPARE(capture.count(), 1);

        backend.answer(keys.capture().id(), false);
        backend.answer(keys.capture().id(), false);
        QVERIFY(!keys.captureRegistered());
        QVERIFY(keys.clipboardRegistered());
        QCOMPARE(capture.count(), 2); // the second answer changed nothing
        QCOMPARE(clipboard.count(), 1);
        backend.answer(7, false); // not one of ours
        QCOMPARE(capture.count() + clipboard.count(), 3);

        backend.rebind(keys.clipboard().id(), u"Super+F2"_s);
        QCOMPARE(triggers.count(), 1);
        QCOMPARE(keys.trigger(keys.clipboard().id()), std::optional(u"Super+F2"_s));
        QCOMPARE(keys.trigger(keys.capture().id()), std::nullopt);
    }
};

QTEST_MAIN(TestHotkeyController)
#include "tst_HotkeyController.moc"
