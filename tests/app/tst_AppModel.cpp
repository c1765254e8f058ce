/*
 * Runs the application model on fake desktop services and checks effects that cross from one area
 * into another. The fixture builds the model; a test then presses a fake hotkey, changes the
 * settings or advances a fake clock, and reads the outcome from the model or from what the fakes
 * recorded. Work the model puts off needs the event loop to turn before it shows, while the
 * lifetime of a notice follows the fake clock.
 */
#include "AppFixture.h"

#include <QDir>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
using Fixture = test::AppFixture;
} // namespace

// The model as a whole: what start() sets up, and what one area sets off in another.
class TestAppModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startRegistersWatchesAndLoads() {
        Fixture f({}, false);
        // The files and the folder exist before make(), so loading has to find them. 0002 is named
        // first here, yet the expected order starts with 0001.
        test::touchAll(f.dir.path() + u"/caps"_s, {u"capture-0002.png"_s, u"capture-0001.png"_s});
        QDir(f.dir.path() + u"/caps"_s).mkdir(u"회의"_s);
        f.make();
        // Id 1 is the file capture and id 2 the clipboard capture, the same ids the hotkey test
        // below presses.
        QCOMPARE(f.desktop.hotkeys.registered.at(1), Hotkey::defaultHotkey());
        QCOMPARE(f.desktop.hotkeys.registered.at(2), Hotkey::clipboardDefault());
        QVERIFY(f.model->hotkeyRegistered() && f.model->clipboardHotkeyRegistered());
        QCOMPARE(f.desktop.folders.watched, QStringList{f.folder()});
        QCOMPARE(f.order(), (QStringList{u"capture-0001.png"_s, u"capture-0002.png"_s}));
        QCOMPARE(f.model->folders(), QStringList{u"회의"_s});
    }

    void hotkeysFireCaptures() {
        Fixture f;
        f.desktop.hotkeys.press(1);
        QTRY_COMPARE(f.captured, 1);
        QCOMPARE(f.order(), QStringList{u"capture-0001.png"_s});
        f.desktop.hotkeys.press(2);
        QTRY_COMPARE(f.captured, 2);
        QVERIFY(!f.desktop.clipboard.content.isEmpty());
        QCOMPARE(f.order().size(), 1); // the clipboard capture wrote no file
    }

    void regionModeWithoutRegionOpensTheSelector_data() {
        QTest::addColumn<int>("fromMode");
        QTest::addColumn<int>("toMode");
        QTest::addColumn<bool>("haveRegion");
        QTest::addColumn<int>("opened");
        QTest::newRow("to region without a region")
            << int(CaptureMode::fullScreen) << int(CaptureMode::region) << false << 1;
        QTest::newRow("to region with a region")
            << int(CaptureMode::fullScreen) << int(CaptureMode::region) << true << 0;
        QTest::newRow("to full screen")
            << int(CaptureMode::region) << int(CaptureMode::fullScreen) << false << 0;
    }

    void regionModeWithoutRegionOpensTheSelector() {
        QFETCH(int, fromMode);
        QFETCH(int, toMode);
        QFETCH(bool, haveRegion);
        QFETCH(int, opened);
        Fixture f([&](AppSettings& s) { s.mode = CaptureMode(fromMode); });
        // Mode and region change in one step, so the model judges them together: with the region
        // present, nothing opens.
        f.set([&](AppSettings& s) {
            s.mode = CaptureMode(toMode);
            if (haveRegion)
                s.region = CaptureRegion{1, QRectF(0, 0, 100, 100)};
        });
        QCOMPARE(f.desktop.regionSelector.begun, 0); // scheduled, after the current work
        // The rows expecting 0 need this turn too, or a selector opened late would go unseen.
        QCoreApplication::processEvents();
        QCOMPARE(f.desktop.regionSelector.begun, opened);
    }

    // The second notice appears at 3 s and has its own six seconds: still there at 8.999 s, gone 1
    // ms later.
    void noticesLiveSixSecondsUnlessReplaced() {
        Fixture f;
        const Notice first = Notice::make(u"first"_s, false);
        f.model->show(first);
        f.desktop.clock.advance(3s);
        const Notice second = Notice::make(u"second"_s, true);
        f.model->show(second);
        f.desktop.clock.advance(3s); // the first one's timer fires and leaves the second alone
        QCOMPARE(f.model->notice(), second);
        f.desktop.clock.advance(2999ms);
        QCOMPARE(f.model->notice(), second);
        f.desktop.clock.advance(1ms);
        QVERIFY(f.model->notice().isNull());
    }
};

QTEST_MAIN(TestAppModel)
#include "tst_AppModel.moc"
