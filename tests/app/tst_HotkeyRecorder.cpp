/*
 * Plays key presses into a recorder built on a fixture model and compares its state and hint with
 * the stored settings and with the keys the fake desktop holds. Starting a recorder takes both
 * hotkeys off the desktop, and ending it by a stored key, Escape or destruction puts both back
 * from the settings. A refused press stores nothing and leaves the recorder listening. The last
 * test covers the filename prefix field, which works on the same settings.
 */
#include "HotkeyRecorder.h"
#include "ModelFixture.h"
#include "PrefixField.h"
#include "ViewRules.h"

#include <QSignalSpy>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;
using M = HotkeyModifiers;

namespace {

struct Fixture : test::ModelFixture {
    Fixture() { make().start(); }
};

// The modifiers are a plain integer, so a row can also pass bits that stand for no known modifier,
// such as 0x100 below.
struct Press {
    int key;
    qint64 modifiers;
};

} // namespace

Q_DECLARE_METATYPE(QList<Press>)
Q_DECLARE_METATYPE(glintfold::Hotkey)

class TestHotkeyRecorder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recording_data() {
        QTest::addColumn<QList<Press>>("presses");
        QTest::addColumn<bool>("stillRecording");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<Hotkey>("stored");
        // The capture hotkey the fixture begins with, so it is also the expected value in every
        // row where nothing gets stored.
        const Hotkey f1 = Hotkey::defaultHotkey();
        QTest::newRow("A alone is refused")
            << QList<Press>{{0, 0}} << true << HotkeyRecorder::invalidText << f1;
        // The refusal of the first press does not end the recording: the second press is still
        // heard, is stored, and leaves no hint behind.
        QTest::newRow("then option-A is stored")
            << QList<Press>{{0, 0}, {0, M::alt}} << false << QString() << Hotkey{0, M{M::alt}};
        QTest::newRow("shift alone is not enough")
            << QList<Press>{{0, M::shift}} << true << HotkeyRecorder::invalidText << f1;
        // Key 120 without modifiers is the clipboard hotkey's default; storing it here would give
        // both hotkeys one combination.
        QTest::newRow("the other hotkey's combination")
            << QList<Press>{{120, 0}} << true << HotkeyRecorder::clashText << f1;
        // The first press is refused and sets a hint; Escape then ends the recording, and the hint
        // goes with it.
        QTest::newRow("Escape alone cancels") << QList<Press>{{0, 0}, {53, 0}} << false << QString() << f1;
        // Escape cancels only without modifiers; with one it is a key like the others.
        QTest::newRow("command-Escape is stored")
            << QList<Press>{{53, M::super}} << false << QString() << Hotkey{53, M{M::super}};
        QTest::newRow("F13 alone is stored")
            << QList<Press>{{105, 0}} << false << QString() << Hotkey{105, {}};
        // The extra bit is dropped before storing: super | 0x100 comes out as super alone, so the
        // stored hotkey compares equal.
        QTest::newRow("other bits are ignored")
            << QList<Press>{{96, M::super | 0x100}} << false << QString() << Hotkey{96, M{M::super}};
        QTest::newRow("PrtSc alone is stored") << QList<Press>{{Hotkey::printScreen, 0}} << false << QString()
                                               << Hotkey{Hotkey::printScreen, {}};
        // A sufficient modifier does not help here: the key itself is what gets refused.
        QTest::newRow("an unnamed key")
            << QList<Press>{{10, M::super}} << true << HotkeyRecorder::invalidText << f1;
    }

    void recording() {
        QFETCH(QList<Press>, presses);
        QFETCH(bool, stillRecording);
        QFETCH(QString, hint);
        QFETCH(Hotkey, stored);
        Fixture f;
        HotkeyRecorder recorder(*f.model, HotkeyRecorder::Which::capture);
        QCOMPARE(recorder.buttonText(), u"F1"_s);
        recorder.start();
        QCOMPARE(recorder.buttonText(), u"키를 누르세요…"_s);
        QCOMPARE(recorder.hint(), HotkeyRecorder::escapeHint);
        // While recording neither hotkey is registered: pressing them captures nothing.
        QVERIFY(f.desktop.hotkeys.registered.empty());
        for (const Press& p : presses)
            QVERIFY(recorder.handle(p.key, p.modifiers)); // every press is consumed
        QCOMPARE(recorder.recording(), stillRecording);
        QCOMPARE(recorder.hint(), hint);
        QCOMPARE(f.model->settings().hotkey, stored);
        // Id 1 is the capture hotkey and id 2 the clipboard one. A cancelled recording must
        // register both again too.
        if (!stillRecording) { // stopping registers both again, from the settings
            QCOMPARE(f.desktop.hotkeys.registered.at(1), stored);
            QCOMPARE(f.desktop.hotkeys.registered.at(2), Hotkey::clipboardDefault());
        }
    }

    void clipboardRecorderRefusesTheCaptureHotkey() {
        Fixture f;
        HotkeyRecorder recorder(*f.model, HotkeyRecorder::Which::clipboard);
        recorder.toggle();
        // Key 122 without modifiers is the default capture hotkey, so this is the clash seen from
        // the other side.
        QVERIFY(recorder.handle(122, 0));
        QCOMPARE(recorder.rejected(), HotkeyRecorder::clashText);
        QVERIFY(recorder.handle(99, 0)); // F3
        QCOMPARE(f.model->settings().clipboardHotkey, (Hotkey{99, {}}));
        QVERIFY(!recorder.recording());
        QVERIFY(!recorder.handle(98, 0)); // not recording: not consumed
    }

    void closingTheWindowRegistersAgain() {
        Fixture f;
        {
            // The inner block destroys the recorder while it still records. Its destructor has to
            // register the keys again, or both hotkeys would stay dead.
            HotkeyRecorder recorder(*f.model, HotkeyRecorder::Which::capture);
            recorder.start();
            QVERIFY(f.desktop.hotkeys.registered.empty());
        } // the view goes away mid-recording
        QCOMPARE(f.desktop.hotkeys.registered.at(1), Hotkey::defaultHotkey());
        QCOMPARE(f.desktop.hotkeys.registered.at(2), Hotkey::clipboardDefault());
        QCOMPARE(f.model->settings().hotkey, Hotkey::defaultHotkey());
    }

    // One recorder at a time: starting one stops the other, whose keys stay as they were.
    void onlyOneRecords() {
        Fixture f;
        HotkeyRecorder capture(*f.model, HotkeyRecorder::Which::capture);
        HotkeyRecorder clipboard(*f.model, HotkeyRecorder::Which::clipboard);
        // The link is set in both directions because either recorder may be the one that starts;
        // the test goes through both cases.
        capture.setPartner(&clipboard);
        clipboard.setPartner(&capture);
        capture.start();
        clipboard.start();
        QVERIFY(!capture.recording());
        QVERIFY(clipboard.recording());
        // The press returns false and is not stored, so a stopped recorder cannot take a key meant
        // for its partner.
        QVERIFY(!capture.handle(99, 0)); // no longer listening
        capture.toggle();
        QVERIFY(capture.recording());
        QVERIFY(!clipboard.recording());
        QVERIFY(capture.handle(99, 0));
        QCOMPARE(f.model->settings().hotkey, (Hotkey{99, {}}));
        QCOMPARE(f.model->settings().clipboardHotkey, Hotkey::clipboardDefault());
    }

    void toggleStopsWithoutChange() {
        Fixture f;
        HotkeyRecorder recorder(*f.model, HotkeyRecorder::Which::capture);
        QSignalSpy changed(&recorder, &HotkeyRecorder::changed);
        recorder.toggle();
        // Key 0 without modifiers is refused, which leaves a rejection text for the checks below.
        recorder.handle(0, 0);
        recorder.toggle();
        QVERIFY(!recorder.recording());
        QCOMPARE(recorder.rejected(), HotkeyRecorder::invalidText); // cleared only by the next start
        // The hint is empty outside a recording even while rejected() still holds its text.
        QCOMPARE(recorder.hint(), QString());
        recorder.start();
        QCOMPARE(recorder.rejected(), QString());
        // Two toggles, one refusal and one start make four changes; the bound is a minimum, so
        // additional signals do not fail the test.
        QVERIFY(changed.count() >= 4);
    }

    void prefixField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << u"회의"_s << u"회의"_s;
        // Outer spaces, the leading dots, the slash and the colon go, while the inner space stays.
        QTest::newRow("cleaned") << u" ../shot: 1 "_s << u"shot 1"_s;
        QTest::newRow("empty") << u""_s << u"capture"_s;
    }

    void prefixField() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f;
        // Counts assignments: two commits give two signals, though the second brings the value
        // already stored.
        QSignalSpy assigned(f.model.get(), &AppModel::settingsChanged);
        QCOMPARE(PrefixField::commit(*f.model, typed), stored); // the field shows what will be used
        QCOMPARE(f.model->settings().filenamePrefix, stored);
        QCOMPARE(PrefixField::commit(*f.model, stored), stored); // unchanged: still assigned
        QCOMPARE(assigned.count(), 2);
        QCOMPARE(PrefixField::previewSuffix(ImageFormat::png), u"-0001.png"_s);
        QCOMPARE(PrefixField::previewSuffix(ImageFormat::jpeg), u"-0001.jpg"_s);
    }
};

QTEST_GUILESS_MAIN(TestHotkeyRecorder)
#include "tst_HotkeyRecorder.moc"
