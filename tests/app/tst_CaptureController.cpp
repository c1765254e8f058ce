/*
 * Takes captures through the application model with a fake screen capturer and checks what the
 * user gets back: file, clipboard content, sound, toast, or the library window. A test sets the
 * capturer's answer and the clipboard's willingness first, then starts the capture, because the
 * result arrives later through the event loop and has to be polled for. The finished captures are
 * counted for files and clipboard alike, and a failed one is not counted. The region overlay and
 * the list of displays are faked as well, so choosing a region or losing a display is one
 * assignment or call.
 */
#include "AppFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

// Lets CaptureError be a column of the failure table. The macro specialises a Qt template, so it
// has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(glintfold::CaptureError)

namespace {
using Fixture = test::AppFixture;
} // namespace

// Captures: the gate before a press, the feedback after it, the displays to capture.
class TestCaptureController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Walks one region through its life: a press without a region opens the overlay, presses
    // during the overlay do nothing, finishing it stores the region, and only the next press
    // captures.
    void captureGate() {
        Fixture f([](AppSettings& s) { s.mode = CaptureMode::region; });
        f.model->captureNow(); // no region yet: the overlay opens instead
        QCOMPARE(f.desktop.regionSelector.begun, 1);
        QVERIFY(f.desktop.regionSelector.isSelecting());
        f.model->captureNow(); // the overlay is on screen: nothing at all
        f.model->captureToClipboard();
        f.model->beginRegionSelection();
        QCOMPARE(f.desktop.regionSelector.begun, 1);
        f.desktop.regionSelector.finish(CaptureRegion{4, QRectF(10, 20, 640, 480)});
        // That nothing happens cannot be polled for, so this gives a capture started by mistake 20
        // ms to show up in the counters.
        QTest::qWait(20);
        QCOMPARE(f.captured, 0); // choosing the region takes no capture
        QVERIFY(f.capturer.targets().isEmpty());
        QCOMPARE(f.desktop.toast.shown.size(), 1);
        QCOMPARE(f.desktop.toast.shown[0].title, u"캡처 영역을 지정했습니다"_s);
        // The text carries the size of the region, 640 × 480, and not its origin at 10, 20.
        QCOMPARE(f.desktop.toast.shown[0].subtitle, u"640 × 480 · F1 키로 캡처합니다"_s);
        QCOMPARE(f.model->settings().mode, CaptureMode::region);
        QCOMPARE(f.model->settings().region, std::optional(CaptureRegion{4, QRectF(10, 20, 640, 480)}));
        // One true and one false for the whole selection: the three calls made while the overlay
        // was up announced nothing.
        QCOMPARE(f.regionActive, (QList<bool>{true, false}));
        // Opening the selector on a mode change is scheduled, so the events must run before the
        // count means anything.
        QCoreApplication::processEvents();
        QCOMPARE(f.desktop.regionSelector.begun, 1); // the mode change did not reopen it
        f.model->captureNow();
        QTRY_COMPARE(f.captured, 1);
        QCOMPARE(f.capturer.targets(), QList<CaptureTarget>{*f.model->settings().region});
    }

    void cancelledRegionChangesNothing() {
        Fixture f;
        const AppSettings before = f.model->settings();
        f.model->beginRegionSelection();
        f.desktop.regionSelector.finish(std::nullopt);
        QCOMPARE(f.model->settings(), before);
        QVERIFY(f.desktop.toast.shown.isEmpty());
        // Cancelling still has to announce the end of the selection, or whoever stepped aside for
        // the overlay would stay away.
        QCOMPARE(f.regionActive, (QList<bool>{true, false}));
    }

    // The count of 3 in each subtitle is the two files the test puts down plus the new capture.
    void fileCaptureFeedback_data() {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("clipboardRefuses");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QString>("subtitle"); // empty: no toast
        QTest::newRow("preview") << true << false << false << false << u"3장 쌓였습니다"_s;
        QTest::newRow("preview and copy")
            << true << true << false << true << u"3장 쌓였습니다 · 클립보드에도 복사했습니다"_s;
        // The file is kept; the copy that failed is said, whatever the preview setting.
        const QString refused =
            u"3장 쌓였습니다 · 클립보드에는 복사하지 못했습니다: 창이 앞에 있을 때만 복사할 수 있습니다."_s;
        QTest::newRow("copy refused") << true << true << true << false << refused;
        QTest::newRow("copy refused, no preview") << false << true << true << false << refused;
        QTest::newRow("no preview") << false << true << false << true << QString();
    }

    void fileCaptureFeedback() {
        QFETCH(bool, preview);
        QFETCH(bool, copy);
        QFETCH(bool, clipboardRefuses);
        QFETCH(bool, sound);
        QFETCH(QString, subtitle);
        Fixture f([&](AppSettings& s) {
            s.showPreviewAfterCapture = preview;
            s.copyToClipboardOnCapture = copy;
            s.playSound = sound;
        });
        // With 0001 and 0002 in the list, the new capture must become 0003; an empty folder would
        // change both its name and the count in the subtitle.
        f.add({u"capture-0001.png"_s, u"capture-0002.png"_s});
        f.model->reload(); // as the folder's watch would
        f.desktop.clipboard.refuse = clipboardRefuses;
        f.capturer.answer(test::FakeScreenCapturer::image(test::screenLikeImage(64, 40)));
        f.model->captureNow();
        QTRY_COMPARE(f.captured, 1);
        QCOMPARE(f.order().last(), u"capture-0003.png"_s);
        QCOMPARE(f.desktop.sound.played, sound ? 1 : 0);
        QCOMPARE(!f.desktop.clipboard.content.isEmpty(), copy && !clipboardRefuses);
        // Without a toast there is no first entry to look at, so the test ends here.
        if (subtitle.isEmpty()) {
            QVERIFY(f.desktop.toast.shown.isEmpty());
            return;
        }
        QCOMPARE(f.desktop.toast.shown.size(), 1);
        const test::ToastShown& t = f.desktop.toast.shown[0];
        QCOMPARE(t.title, u"capture-0003.png"_s);
        QCOMPARE(t.subtitle, subtitle);
        QCOMPARE(t.image.size(), QSize(64, 40));
        // A refused copy marks the toast as an error although its title is still the name of the
        // saved file.
        QCOMPARE(t.isError, clipboardRefuses);
    }

    void clipboardCaptureFeedback() {
        Fixture f([](AppSettings& s) { s.showPreviewAfterCapture = true; });
        // The picture is 2880 × 1800 pixels at scale 2, so the toast speaks of 2880 / 2 = 1440 by
        // 1800 / 2 = 900 points.
        f.capturer.answer(test::FakeScreenCapturer::image(test::screenLikeImage(2880, 1800), 2));
        f.model->captureToClipboard();
        QTRY_COMPARE(f.captured, 1);
        QCOMPARE(f.desktop.toast.shown.size(), 1);
        QCOMPARE(f.desktop.toast.shown[0].title, u"클립보드에 복사했습니다"_s);
        QCOMPARE(f.desktop.toast.shown[0].subtitle, u"1440 × 900 · Ctrl+V로 붙여 넣을 수 있습니다"_s);
        QCOMPARE(f.desktop.toast.shown[0].image.deviceIndependentSize(), QSizeF(1440, 900));
        // The clipboard holds encoded PNG data, recognised by the signature's first four bytes.
        // The escape ends at 89 because P is no hex digit.
        QVERIFY(f.desktop.clipboard.content.startsWith("\x89PNG"));
        QVERIFY(f.model->items().isEmpty());
        QCOMPARE(test::entriesOf(f.folder()), QStringList()); // no file written
    }

    // A desktop that will not take the picture (Wayland without data control, no window in front)
    // says why instead of a success that did not happen.
    void refusedClipboardIsSaid() {
        Fixture f([](AppSettings& s) { s.showPreviewAfterCapture = true; });
        f.desktop.clipboard.refuse = true;
        std::optional<CaptureError> answered; // what a "capture --clipboard" through this program hears
        f.model->captureToClipboard([&](const CaptureService::FileResult& result) {
            if (!result.ok())
                answered = result.error();
        });
        // Only the toast is waited for, so the callback has to have answered by the time the toast
        // is seen.
        QTRY_COMPARE(f.desktop.toast.shown.size(), 1);
        QCOMPARE(f.desktop.toast.shown[0].title, u"클립보드에 복사하지 못했습니다"_s);
        QCOMPARE(f.desktop.toast.shown[0].subtitle, f.desktop.clipboard.refusal);
        QVERIFY(f.desktop.toast.shown[0].isError);
        // The capture itself worked: the answer names the part that failed.
        QVERIFY(answered);
        QCOMPARE(answered->kind(), CaptureError::Kind::copyFailed);
        QVERIFY(
            answered->errorDescription().startsWith(u"화면은 캡처했지만 클립보드에 복사하지 못했습니다: "_s));
    }

    // Of these errors, only the denied permission brings up the library window; the others are
    // told by the toast alone.
    void captureFailures_data() {
        QTest::addColumn<CaptureError>("error");
        QTest::addColumn<int>("libraryShown");
        QTest::newRow("permission denied") << CaptureError::permissionDenied() << 1;
        QTest::newRow("display gone") << CaptureError::displayNotFound() << 0;
        QTest::newRow("capture failed") << CaptureError::captureFailed(u"X"_s) << 0;
    }

    void captureFailures() {
        QFETCH(CaptureError, error);
        QFETCH(int, libraryShown);
        Fixture f; // previews off: the error toast shows anyway
        f.capturer.answer(test::FakeScreenCapturer::error(error));
        const int checks = f.desktop.permission.checks;
        for (const bool toClipboard : {false, true}) {
            // Cleared in each round, so that the wait below sees this round's toast and not the
            // one left by the file capture.
            f.desktop.toast.shown.clear();
            toClipboard ? f.model->captureToClipboard() : f.model->captureNow();
            QTRY_COMPARE(f.desktop.toast.shown.size(), 1);
            QCOMPARE(f.desktop.toast.shown[0].title, u"캡처하지 못했습니다"_s);
            QCOMPARE(f.desktop.toast.shown[0].subtitle, error.errorDescription());
            QVERIFY(f.desktop.toast.shown[0].isError);
        }
        // Both rounds fail the same way, so a denied permission asks for the library twice and the
        // other errors not at all.
        QCOMPARE(f.needsLibrary, 2 * libraryShown);
        QCOMPARE(f.captured, 0);
        QVERIFY(f.desktop.permission.checks > checks); // the permission is refreshed after a failure
    }

    // A chosen display is kept by its uuid. When it disappears, the model reports it as missing
    // and gives no display, instead of quietly taking another one.
    void fullScreenDisplayChoice() {
        Fixture f([](AppSettings& s) { s.fullScreenDisplay = u"MAIN-UUID"_s; });
        QCOMPARE(f.model->fullScreenDisplay()->uuid, u"MAIN-UUID"_s);
        QVERIFY(!f.model->isFullScreenDisplayMissing());
        f.desktop.displays.list = {{2, u"OTHER"_s, u"External"_s, QRectF(0, 0, 1920, 1080)}};
        // The list has already been replaced, so the first refresh finds a difference and signals,
        // and the second finds none.
        QSignalSpy displays(f.model.get(), &AppModel::displaysChanged);
        f.model->refreshDisplays();
        f.model->refreshDisplays();
        QCOMPARE(displays.count(), 1); // compared before assigning
        QVERIFY(!f.model->fullScreenDisplay());
        QVERIFY(f.model->isFullScreenDisplayMissing());
        // Choosing no particular display drops the stored uuid, and with it the missing state.
        f.model->useFullScreen(std::nullopt);
        QVERIFY(!f.model->isFullScreenDisplayMissing());
        f.model->setFullScreenDisplaySelection(u"OTHER"_s);
        QCOMPARE(f.model->fullScreenDisplay()->name, u"External"_s);
    }
};

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestCaptureController)
#include "tst_CaptureController.moc"
