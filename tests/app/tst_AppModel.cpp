#include "AppModel.h"
#include "BackgroundReader.h"
#include "ImageWriter.h"
#include "ModelFixture.h"
#include "PDFTools.h"
#include "ReadAhead.h"
#include "TesseractRecognizer.h"
#include "TestFiles.h"
#include "TextPages.h"
#include "WidthReader.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(glintfold::CaptureError)

namespace {

// A model over fakes, its save folder "caps" in a temporary directory, with the callbacks counted.
struct Fixture : test::ModelFixture {
    int captured = 0;
    int needsLibrary = 0;
    int relaunches = 0;
    QList<bool> regionActive;

    explicit Fixture(const std::function<void(AppSettings&)>& adjust = {}, bool start = true,
                     const QString& version = u"1.0"_s)
        : ModelFixture(adjust, u"caps"_s) {
        if (start)
            make(version);
    }

    void make(const QString& version = u"1.0"_s) {
        ModelFixture::make(version);
        QObject::connect(model.get(), &AppModel::captured, [this] { ++captured; });
        QObject::connect(model.get(), &AppModel::needsLibrary, [this] { ++needsLibrary; });
        QObject::connect(model.get(), &AppModel::regionSelectionActiveChanged,
                         [this](bool on) { regionActive.append(on); });
        QObject::connect(model.get(), &AppModel::relaunchForPermission, [this] { ++relaunches; });
        model->start();
    }

    [[nodiscard]] QString folder() const { return model->saveDirectory(); }
    void add(const QStringList& names) const { test::touchAll(folder(), names); }
    [[nodiscard]] QStringList order() const {
        QStringList ids;
        for (const CaptureItem& item : model->items())
            ids.append(item.id());
        return ids;
    }
    void set(const std::function<void(AppSettings&)>& change) const {
        AppSettings s = model->settings();
        change(s);
        model->setSettings(s);
    }
};

void writePicture(const QString& path, int width) {
    test::writeFile(path,
                    ImageWriter::encode(test::screenLikeImage(width, 30), ImageFormat::png, 72, 0.9).value());
}

QStringList idsOf(const QList<CaptureItem>& items) {
    QStringList ids;
    for (const CaptureItem& item : items)
        ids.append(item.id());
    return ids;
}

QStringList letters(const char* s) {
    QStringList out;
    for (const char* c = s; *c; ++c)
        out.append(QString(QLatin1Char(*c)) + u".png"_s);
    return out;
}

QSet<QString> setOf(const char* s) {
    const QStringList l = letters(s);
    return QSet<QString>(l.begin(), l.end());
}

} // namespace

class TestAppModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ------------------------------------------------------------ start and settings reaction

    void startRegistersWatchesAndLoads() {
        Fixture f({}, false);
        test::touchAll(f.dir.path() + u"/caps"_s, {u"capture-0002.png"_s, u"capture-0001.png"_s});
        QDir(f.dir.path() + u"/caps"_s).mkdir(u"회의"_s);
        f.make();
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

    void equalSettingsSaveNothing() {
        Fixture f;
        const int writes = f.prefs.writes, registrations = f.desktop.hotkeys.registrations;
        QSignalSpy notified(f.model.get(), &AppModel::settingsChanged);
        f.model->setSettings(f.model->settings());
        QCOMPARE(notified.count(), 1); // an assignment always notifies
        QCOMPARE(f.prefs.writes, writes);
        QCOMPARE(f.desktop.hotkeys.registrations, registrations);
    }

    // A change that cannot be stored is undone where it shows, and the user is told why; the next
    // change that is stored clears the message.
    void unstoredSettingsAreUndone() {
        Fixture f;
        const AppSettings before = f.model->settings();
        QVERIFY(!before.playSound);
        f.prefs.failCommits = u"디스크에 남은 공간이 없습니다 (x)."_s;
        QSignalSpy notified(f.model.get(), &AppModel::settingsChanged);
        f.set([](AppSettings& s) { s.playSound = true; });
        QCOMPARE(f.model->settings(), before);
        QCOMPARE(notified.count(), 2); // shown on, then back off
        QVERIFY(f.model->settingsStoreError().contains(u"디스크에 남은 공간이 없습니다"_s));
        QVERIFY(f.model->notice().isError);
        QCOMPARE(f.model->notice().text, f.model->settingsStoreError());
        QCOMPARE(SettingsStore(f.prefs).load(), before); // memory holds what the file holds

        f.prefs.failCommits.clear();
        f.set([](AppSettings& s) { s.playSound = true; });
        QVERIFY(f.model->settings().playSound);
        QCOMPARE(f.model->settingsStoreError(), QString());
    }

    // A file where the capture folder should be is said as such; once a folder is there, it is
    // watched and its captures shown.
    void aFileInPlaceOfTheFolder() {
        Fixture f({}, false);
        test::writeFile(f.dir.path() + u"/caps"_s);
        f.make();
        QCOMPARE(f.model->folderProblem().title, u"저장 폴더 자리에 파일이 있습니다"_s);
        QVERIFY(f.model->folderProblem().subtitle.contains(f.dir.path() + u"/caps"_s));
        QSignalSpy told(f.model.get(), &AppModel::folderProblemChanged);
        QVERIFY(QFile::remove(f.dir.path() + u"/caps"_s));
        QVERIFY(QDir().mkpath(f.dir.path() + u"/caps"_s));
        f.add({u"capture-0001.png"_s});
        f.model->reload();
        QCOMPARE(f.model->folderProblem(), ViewRules::ToastText{});
        QCOMPARE(told.count(), 1);
        QCOMPARE(f.order(), QStringList{u"capture-0001.png"_s});
    }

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

    void newSaveFolderDropsAnUnchangedSubfolder() {
        Fixture f([](AppSettings& s) { s.subfolder = u"회의"_s; });
        f.add({u"a.png"_s});
        f.model->reload();
        f.model->click(u"a.png"_s, {});
        const QString other = f.dir.path() + u"/other"_s;
        test::touchAll(other, {u"x.png"_s});
        f.set([&](AppSettings& s) { s.saveDirectoryPath = other; });
        QVERIFY(!f.model->settings().subfolder);
        QVERIFY(!SettingsStore(f.prefs).load().subfolder); // saved without it
        QVERIFY(f.model->selection().isEmpty());
        QCOMPARE(f.desktop.folders.watched.last(), other);
        QCOMPARE(f.order(), QStringList{u"x.png"_s});
    }

    void newSaveFolderAndSubfolderTogetherKeepTheSubfolder() {
        Fixture f([](AppSettings& s) { s.subfolder = u"A"_s; });
        const QString other = f.dir.path() + u"/other"_s;
        f.set([&](AppSettings& s) {
            s.saveDirectoryPath = other;
            s.subfolder = u"B"_s;
        });
        QCOMPARE(f.model->settings().subfolder, std::optional(u"B"_s));
        QCOMPARE(f.model->saveDirectory(), other + u"/B"_s);
        QCOMPARE(f.desktop.folders.watched.last(), other + u"/B"_s);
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
        f.set([&](AppSettings& s) {
            s.mode = CaptureMode(toMode);
            if (haveRegion)
                s.region = CaptureRegion{1, QRectF(0, 0, 100, 100)};
        });
        QCOMPARE(f.desktop.regionSelector.begun, 0); // scheduled, after the current work
        QCoreApplication::processEvents();
        QCOMPARE(f.desktop.regionSelector.begun, opened);
    }

    // ------------------------------------------------------------ captures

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
        QTest::qWait(20);
        QCOMPARE(f.captured, 0); // choosing the region takes no capture
        QVERIFY(f.capturer.targets().isEmpty());
        QCOMPARE(f.desktop.toast.shown.size(), 1);
        QCOMPARE(f.desktop.toast.shown[0].title, u"캡처 영역을 지정했습니다"_s);
        QCOMPARE(f.desktop.toast.shown[0].subtitle, u"640 × 480 · F1 키로 캡처합니다"_s);
        QCOMPARE(f.model->settings().mode, CaptureMode::region);
        QCOMPARE(f.model->settings().region, std::optional(CaptureRegion{4, QRectF(10, 20, 640, 480)}));
        QCOMPARE(f.regionActive, (QList<bool>{true, false}));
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
        QCOMPARE(f.regionActive, (QList<bool>{true, false}));
    }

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
        f.add({u"capture-0001.png"_s, u"capture-0002.png"_s});
        f.desktop.clipboard.refuse = clipboardRefuses;
        f.capturer.answer(test::FakeScreenCapturer::image(test::screenLikeImage(64, 40)));
        f.model->captureNow();
        QTRY_COMPARE(f.captured, 1);
        QCOMPARE(f.order().last(), u"capture-0003.png"_s);
        QCOMPARE(f.desktop.sound.played, sound ? 1 : 0);
        QCOMPARE(!f.desktop.clipboard.content.isEmpty(), copy && !clipboardRefuses);
        if (subtitle.isEmpty()) {
            QVERIFY(f.desktop.toast.shown.isEmpty());
            return;
        }
        QCOMPARE(f.desktop.toast.shown.size(), 1);
        const test::ToastShown& t = f.desktop.toast.shown[0];
        QCOMPARE(t.title, u"capture-0003.png"_s);
        QCOMPARE(t.subtitle, subtitle);
        QCOMPARE(t.image.size(), QSize(64, 40));
        QCOMPARE(t.isError, clipboardRefuses);
    }

    void clipboardCaptureFeedback() {
        Fixture f([](AppSettings& s) { s.showPreviewAfterCapture = true; });
        f.capturer.answer(test::FakeScreenCapturer::image(test::screenLikeImage(2880, 1800), 2));
        f.model->captureToClipboard();
        QTRY_COMPARE(f.captured, 1);
        QCOMPARE(f.desktop.toast.shown.size(), 1);
        QCOMPARE(f.desktop.toast.shown[0].title, u"클립보드에 복사했습니다"_s);
        QCOMPARE(f.desktop.toast.shown[0].subtitle, u"1440 × 900 · Ctrl+V로 붙여 넣을 수 있습니다"_s);
        QCOMPARE(f.desktop.toast.shown[0].image.deviceIndependentSize(), QSizeF(1440, 900));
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
            f.desktop.toast.shown.clear();
            toClipboard ? f.model->captureToClipboard() : f.model->captureNow();
            QTRY_COMPARE(f.desktop.toast.shown.size(), 1);
            QCOMPARE(f.desktop.toast.shown[0].title, u"캡처하지 못했습니다"_s);
            QCOMPARE(f.desktop.toast.shown[0].subtitle, error.errorDescription());
            QVERIFY(f.desktop.toast.shown[0].isError);
        }
        QCOMPARE(f.needsLibrary, 2 * libraryShown);
        QCOMPARE(f.captured, 0);
        QVERIFY(f.desktop.permission.checks > checks); // the permission is refreshed after a failure
    }

    // ------------------------------------------------------------ notices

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

    // ------------------------------------------------------------ library

    void reloadPrunesSelectionAndPreview() {
        Fixture f;
        f.add(letters("ABC"));
        f.model->reload();
        f.model->selectAll();
        f.model->setPreviewID(u"B.png"_s);
        QFile::remove(f.folder() + u"/B.png"_s);
        f.desktop.folders.change(); // the watcher reloads
        QCOMPARE(f.model->selection(), setOf("AC"));
        QVERIFY(f.model->previewID().isNull());
    }

    void reloadDuringADragChangesNothing() {
        Fixture f;
        f.add(letters("ABC"));
        f.model->reload();
        f.model->setDraggingID(u"A.png"_s);
        f.add(letters("D"));
        QSignalSpy items(f.model.get(), &AppModel::itemsChanged);
        f.model->reload();
        QCOMPARE(items.count(), 0);
        f.model->dragReposition(u"A.png"_s, u"C.png"_s);
        QCOMPARE(f.order(), letters("BCA"));
        QVERIFY(!QFileInfo::exists(f.folder() + u"/.glintfold-order.json"_s)); // not saved while dragging
        f.model->setDraggingID({});
        f.model->persistOrder();
        f.model->reload();
        QCOMPARE(f.order(), letters("BCAD"));
    }

    void reloadNotifiesOnlyRealChanges() {
        Fixture f;
        f.add(letters("AB"));
        f.model->reload();
        QSignalSpy items(f.model.get(), &AppModel::itemsChanged);
        QSignalSpy folders(f.model.get(), &AppModel::foldersChanged);
        QSignalSpy selection(f.model.get(), &AppModel::selectionChanged);
        f.model->reload();
        QCOMPARE(items.count() + folders.count() + selection.count(), 0);
    }

    void clicks_data() {
        QTest::addColumn<QStringList>("clicks"); // "B", "+E" shift, "*D" command
        QTest::addColumn<QString>("selected");
        QTest::newRow("plain") << QStringList{u"B"_s} << u"B"_s;
        QTest::newRow("shift extends from the anchor") << QStringList{u"B"_s, u"+E"_s} << u"BCDE"_s;
        QTest::newRow("shift backwards") << QStringList{u"B"_s, u"+E"_s, u"+A"_s} << u"AB"_s;
        QTest::newRow("command adds") << QStringList{u"B"_s, u"+E"_s, u"+A"_s, u"*D"_s} << u"ABD"_s;
        QTest::newRow("command moves the anchor") << QStringList{u"B"_s, u"*D"_s, u"+F"_s} << u"DEF"_s;
        QTest::newRow("command removes") << QStringList{u"B"_s, u"*B"_s} << u""_s;
        QTest::newRow("shift without anchor") << QStringList{u"+C"_s} << u"C"_s;
        QTest::newRow("select all keeps the anchor") << QStringList{u"C"_s, u"all"_s, u"+D"_s} << u"CD"_s;
        QTest::newRow("vanished anchor acts as a plain click")
            << QStringList{u"B"_s, u"-B"_s, u"+E"_s} << u"E"_s;
    }

    void clicks() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, selected);
        Fixture f;
        f.add(letters("ABCDEF"));
        f.model->reload();
        for (const QString& c : clicks) {
            if (c == u"all"_s) {
                f.model->selectAll();
            } else if (c.startsWith(u'-')) {
                QFile::remove(f.folder() + u'/' + c.mid(1) + u".png"_s);
                f.model->reload();
            } else if (c.startsWith(u'+')) {
                f.model->click(c.mid(1) + u".png"_s, LibraryController::Shift);
            } else if (c.startsWith(u'*')) {
                f.model->click(c.mid(1) + u".png"_s, LibraryController::Ctrl | LibraryController::Shift);
            } else {
                f.model->click(c + u".png"_s, {});
            }
        }
        QCOMPARE(f.model->selection(), setOf(selected.toLatin1().constData()));
    }

    void reorderCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        QTest::newRow("to front") << u"front"_s << u"CE"_s << u"CEABD"_s;
        QTest::newRow("to front, all selected") << u"front"_s << u"ABCDE"_s << u"ABCDE"_s;
        QTest::newRow("to back") << u"back"_s << u"AC"_s << u"BDEAC"_s;
        QTest::newRow("one earlier") << u"earlier"_s << u"AC"_s << u"ACBDE"_s;
        QTest::newRow("one later") << u"later"_s << u"BC"_s << u"ADBCE"_s;
        QTest::newRow("reverse") << u"reverse"_s << u""_s << u"EDCBA"_s;
    }

    void reorderCommands() {
        QFETCH(QString, command);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        Fixture f;
        f.add(letters("ABCDE"));
        f.model->reload();
        f.model->setSelection(setOf(selected.toLatin1().constData()));
        if (command == u"front"_s)
            f.model->moveSelection(true);
        else if (command == u"back"_s)
            f.model->moveSelection(false);
        else if (command == u"earlier"_s)
            f.model->shiftSelection(-1);
        else if (command == u"later"_s)
            f.model->shiftSelection(+1);
        else
            f.model->reverseOrder();
        const QStringList want = letters(expected.toLatin1().constData());
        QCOMPARE(f.order(), want);
        QCOMPARE(CaptureLibrary::loadOrder(f.folder()), want); // written to the order file
        QCOMPARE(f.model->selection(), setOf(selected.toLatin1().constData()));
        f.model->reload();
        QCOMPARE(f.order(), want); // and read back
    }

    void sortByName() {
        Fixture f;
        f.add({u"capture-2.png"_s, u"capture-10.png"_s, u"capture-1.png"_s});
        f.model->reload();
        f.model->sortByName(true);
        QCOMPARE(f.order(), (QStringList{u"capture-10.png"_s, u"capture-2.png"_s, u"capture-1.png"_s}));
        f.model->sortByName(false);
        QCOMPARE(f.order(), (QStringList{u"capture-1.png"_s, u"capture-2.png"_s, u"capture-10.png"_s}));
    }

    void orderFileThatCannotBeWritten() {
        Fixture f;
        f.add(letters("AB"));
        f.model->reload();
        QDir(f.folder()).mkdir(u".glintfold-order.json"_s); // a folder where the file should go
        f.model->reverseOrder();
        QCOMPARE(f.order(), letters("BA")); // kept in memory
        QVERIFY(f.model->notice().isError);
        QVERIFY(f.model->notice().text.startsWith(u"순서를 저장하지 못했습니다: "_s));
    }

    void reorderKeepsTheGridRows() {
        Fixture f;
        f.add(letters("ABCD"));
        f.model->reload();
        QAbstractItemModelTester tester(f.model->itemsModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy moved(f.model->itemsModel(), &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(f.model->itemsModel(), &QAbstractItemModel::modelReset);
        f.model->setDraggingID(u"A.png"_s);
        f.model->dragReposition(u"A.png"_s, u"C.png"_s);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(reset.count(), 0);
        f.model->setSelection(setOf("D"));
        f.model->setDraggingID({});
        f.model->moveSelection(true);
        QCOMPARE(f.model->itemsModel()
                     ->data(f.model->itemsModel()->index(0), CaptureItemsModel::IdRole)
                     .toString(),
                 u"D.png"_s);
        QVERIFY(f.model->itemsModel()
                    ->data(f.model->itemsModel()->index(0), CaptureItemsModel::SelectedRole)
                    .toBool());
    }

    void trash_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::addColumn<bool>("isError");
        QTest::newRow("nothing selected") << u""_s << u""_s << u"ABCD"_s << QString() << false;
        QTest::newRow("all moved") << u"BD"_s << u""_s << u"AC"_s << u"2장을 휴지통으로 옮겼습니다"_s
                                   << false;
        QTest::newRow("one of three fails")
            << u"ABC"_s << u"B"_s << u"BD"_s << u"1장을 휴지통으로 옮기지 못했습니다: 접근 권한이 없습니다."_s
            << true;
        QTest::newRow("two fail for one reason, said once")
            << u"ABC"_s << u"AB"_s << u"ABD"_s
            << u"2장을 휴지통으로 옮기지 못했습니다: 접근 권한이 없습니다."_s << true;
    }

    void trash() {
        QFETCH(QString, selected);
        QFETCH(QString, failing);
        QFETCH(QString, left);
        QFETCH(QString, notice);
        QFETCH(bool, isError);
        Fixture f;
        f.add(letters("ABCD"));
        f.model->reload();
        for (const QString& name : letters(failing.toLatin1().constData()))
            f.desktop.files.failing.insert(f.folder() + u'/' + name, u"접근 권한이 없습니다."_s);
        f.model->setSelection(setOf(selected.toLatin1().constData()));
        f.model->trashSelected();
        QCOMPARE(f.order(), letters(left.toLatin1().constData()));
        if (notice.isEmpty()) {
            QVERIFY(f.model->notice().isNull());
            QVERIFY(f.desktop.files.trashed.isEmpty());
            return;
        }
        QVERIFY(f.model->selection().isEmpty());
        QCOMPARE(f.model->notice().text, notice);
        QCOMPARE(f.model->notice().isError, isError);
        QCOMPARE(CaptureLibrary::loadOrder(f.folder()), letters(left.toLatin1().constData()));
    }

    void folders() {
        Fixture f;
        f.model->createFolder(u" 보고서\n"_s);
        QCOMPARE(f.model->settings().subfolder, std::optional(u"보고서"_s));
        QCOMPARE(f.desktop.folders.watched.last(), f.dir.path() + u"/caps/보고서"_s);
        QCOMPARE(f.model->folders(), QStringList{u"보고서"_s});
        const int writes = f.prefs.writes;
        f.model->createFolder(u"보고서"_s); // already the current one: only a reload
        QCOMPARE(f.prefs.writes, writes);
        f.model->createFolder(u"..."_s);
        QCOMPARE(f.model->notice().text, u"폴더 이름으로 쓸 수 없습니다. 다른 이름을 입력해 주세요."_s);
        QVERIFY(f.model->notice().isError);
        f.model->selectFolder(std::nullopt);
        QCOMPARE(f.model->saveDirectory(), f.dir.path() + u"/caps"_s);

        f.desktop.dialogs.nextAnswer = u"새 폴더"_s;
        f.model->promptNewFolder();
        QCOMPARE(f.desktop.dialogs.asked.last(), u"folder:2026-12-15 0931"_s);
        QCOMPARE(f.model->settings().subfolder, std::optional(u"새 폴더"_s));

        f.desktop.dialogs.nextAnswer = f.dir.path() + u"/elsewhere"_s;
        f.model->chooseSaveDirectory();
        QCOMPARE(f.model->settings().saveDirectoryPath, f.dir.path() + u"/elsewhere"_s);
        QVERIFY(!f.model->settings().subfolder);

        f.model->openSaveDirectory();
        QCOMPARE(f.desktop.files.opened.last(), f.dir.path() + u"/elsewhere"_s);
    }

    void exportTheSelectionInLibraryOrder() {
        Fixture f;
        for (const char* name : {"c.png", "a.png", "b.png"})
            test::writeFile(
                f.folder() + u'/' + QLatin1String(name),
                ImageWriter::encode(test::screenLikeImage(40, 30), ImageFormat::png, 72, 0.9).value());
        test::writeFile(f.folder() + u"/broken.png"_s, "not an image");
        f.model->reload();
        f.model->setSelection({u"b.png"_s, u"broken.png"_s, u"a.png"_s});
        const QString pdf = f.dir.path() + u"/out.pdf"_s;
        f.desktop.dialogs.nextAnswer = pdf;
        f.model->exportPdf();
        QCOMPARE(f.desktop.dialogs.asked.last(), u"pdf:"_s + f.folder() + u"|Glintfold-20261215-0931.pdf"_s);
        QVERIFY(f.model->isExporting());
        f.model->exportPdf(); // a second one while the first runs: no dialog
        QCOMPARE(f.desktop.dialogs.asked.size(), 1);
        QTRY_VERIFY(!f.model->isExporting());
        QCOMPARE(f.model->notice().text, u"2쪽짜리 PDF를 저장했습니다 (읽을 수 없는 1장 제외)"_s);
        QCOMPARE(f.model->notice().revealPath, pdf);
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    // ------------------------------------------------------------ text

    // A search shows the captures whose text holds its words; while it does, the selection and the
    // commands stay within them and reordering rests.
    void searchFiltersTheLibrary() {
        Fixture f;
        QTemporaryDir cache;
        for (const auto& [name, width] :
             {std::pair{"a.png", 40}, {"b.png", 41}, {"c.png", 42}, {"d.png", 43}})
            writePicture(f.folder() + u'/' + QLatin1String(name), width);
        f.model->reload();
        f.model->setTextReading(
            {TextIndex(cache.path()), [] { return std::make_unique<test::WidthReader>(); }, true});
        f.model->setSelection({u"a.png"_s, u"b.png"_s});
        const QStringList order = f.order();

        f.model->setSearchText(u"매출"_s);
        QTRY_VERIFY(f.model->isFiltered());
        QCOMPARE(idsOf(f.model->shownItems()), (QStringList{u"a.png"_s, u"c.png"_s}));
        QCOMPARE(f.model->itemsModel()->rowCount(), 2);
        QCOMPARE(f.model->searchUnread(), 1);
        QCOMPARE(f.model->selection(), QSet<QString>{u"a.png"_s}); // the hidden one let go
        f.model->selectAll();
        QCOMPARE(f.model->selection(), (QSet<QString>{u"a.png"_s, u"c.png"_s}));
        f.model->setSelection({});
        QCOMPARE(idsOf(f.model->exportTargets()), (QStringList{u"a.png"_s, u"c.png"_s}));
        f.model->sortByName(true);
        f.model->reverseOrder();
        f.model->dragReposition(u"c.png"_s, u"a.png"_s);
        f.model->setSelection({u"c.png"_s});
        f.model->moveSelection(true);
        QCOMPARE(f.order(), order);
        const auto [size, boxes] = f.model->searchMatches(f.folder() + u"/c.png"_s);
        QCOMPARE(size, QSize(42, 30));
        QCOMPARE(boxes, QList<QRect>{QRect(12, 2, 10, 8)});

        // A new capture that holds the words joins what is shown.
        writePicture(f.folder() + u"/e.png"_s, 40);
        f.model->reload();
        QTRY_COMPARE(idsOf(f.model->shownItems()), (QStringList{u"a.png"_s, u"c.png"_s, u"e.png"_s}));

        // Reading turned off: everything again; on: the same words filter again.
        f.set([](AppSettings& s) { s.textRecognition = false; });
        QVERIFY(!f.model->isFiltered());
        QCOMPARE(f.model->shownItems().size(), 5);
        f.set([](AppSettings& s) { s.textRecognition = true; });
        QTRY_COMPARE(f.model->shownItems().size(), 3);
        f.model->setSearchText(u"Revenue   "_s);
        QTRY_COMPARE(idsOf(f.model->shownItems()), QStringList{u"b.png"_s});
        f.model->setSearchText(QString());
        QVERIFY(!f.model->isFiltered());
        QCOMPARE(f.model->itemsModel()->rowCount(), 5);
    }

    // "텍스트 복사": the capture's text, line by line, onto the clipboard, read first where it was not
    // yet; what cannot be done is said.
    void copyRecognizedText_data() {
        QTest::addColumn<int>("width"); // what the fake recogniser reads (WidthReader)
        QTest::addColumn<bool>("models");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("isError");
        QTest::newRow("a line") << 40 << true << false << u"매출 보고서"_s
                                << u"캡처의 글자를 클립보드에 복사했습니다"_s << false;
        QTest::newRow("two lines") << 45 << true << false << u"첫째 줄\n둘째 줄"_s
                                   << u"캡처의 글자를 클립보드에 복사했습니다"_s << false;
        QTest::newRow("no text on it")
            << 46 << true << false << QString() << u"이 캡처에서 읽어 낸 글자가 없습니다"_s << true;
        QTest::newRow("cannot be read")
            << 50 << true << false << QString() << u"이 캡처에서 읽어 낸 글자가 없습니다"_s << true;
        QTest::newRow("no models")
            << 40 << false << false << QString()
            << u"글자 인식 데이터가 없어 글자를 복사할 수 없습니다. tesseract-ocr-script-hang과 "
               u"tesseract-ocr-eng 패키지를 설치해 주세요."_s
            << true;
        QTest::newRow("the clipboard refuses")
            << 40 << true << true << QString()
            << u"클립보드에 복사하지 못했습니다: 창이 앞에 있을 때만 복사할 수 있습니다."_s << true;
    }

    void copyRecognizedText() {
        QFETCH(int, width);
        QFETCH(bool, models);
        QFETCH(bool, refused);
        QFETCH(QString, copied);
        QFETCH(QString, notice);
        QFETCH(bool, isError);
        Fixture f;
        QTemporaryDir cache;
        f.model->setTextReading(
            {TextIndex(cache.path()), [] { return std::make_unique<test::WidthReader>(); }, models});
        writePicture(f.folder() + u"/a.png"_s, width);
        f.model->reload();
        f.desktop.clipboard.refuse = refused;
        f.model->copyRecognizedText(u"a.png"_s);
        QTRY_COMPARE(f.model->notice().text, notice);
        QCOMPARE(f.model->notice().isError, isError);
        QCOMPARE(f.desktop.clipboard.text, copied);
        f.model->copyRecognizedText(u"gone.png"_s); // nothing happens for a capture not there
    }

    // The library's search over the real recogniser: generated screens of text, a word that only one
    // of them holds.
    void searchWithTheRealRecognizer() {
        if (!TesseractRecognizer::available())
            QSKIP("the Tesseract models (tesseract-ocr-script-hang, tesseract-ocr-eng) are not installed");
        Fixture f;
        QTemporaryDir cache;
        const test::TextPage first = test::makeTextPage(QSize(1280, 200), 0);
        const test::TextPage second = test::makeTextPage(QSize(1280, 200), 1);
        QVERIFY(first.image.save(f.folder() + u"/a.png"_s));
        QVERIFY(second.image.save(f.folder() + u"/b.png"_s));
        QSet<QString> inSecond;
        for (const auto& w : second.words)
            inSecond.insert(w.text);
        QString onlyFirst;
        for (const auto& w : first.words)
            if (!inSecond.contains(w.text) && w.text.size() >= 4 && !w.text.contains(u':'))
                onlyFirst = w.text;
        QVERIFY(!onlyFirst.isEmpty());
        f.model->reload();
        f.model->setTextReading(
            {TextIndex(cache.path()), [] { return std::make_unique<TesseractRecognizer>(); }, true});
        f.model->setSearchText(onlyFirst);
        QTRY_VERIFY_WITH_TIMEOUT(f.model->isFiltered(), 60'000);
        QCOMPARE(idsOf(f.model->shownItems()), QStringList{u"a.png"_s});
        QVERIFY(!f.model->searchMatches(f.folder() + u"/a.png"_s).second.isEmpty());
    }

    // The reader ahead follows the library: every capture, the newest first, while text is read;
    // nothing when it is off, and turning it off drops what waits.
    void readsAheadNewestFirst_data() {
        QTest::addColumn<bool>("recognition");
        QTest::addColumn<bool>("models");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("on") << true << true << QStringList{u"c.png"_s, u"b.png"_s, u"a.png"_s};
        QTest::newRow("switched off") << false << true << QStringList{};
        QTest::newRow("no models") << true << false << QStringList{};
    }

    void readsAheadNewestFirst() {
        QFETCH(bool, recognition);
        QFETCH(bool, models);
        QFETCH(QStringList, read);
        Fixture f([recognition](AppSettings& s) { s.textRecognition = recognition; });
        QTemporaryDir cache;
        const MakeRecognizer make = [] { return std::make_unique<test::WidthReader>(); };
        f.model->setTextReading({TextIndex(cache.path()), make, models});
        BackgroundReader reader(TextIndex(cache.path()), make);
        readAhead(*f.model, reader);
        QSignalSpy done(&reader, &BackgroundReader::read);
        for (const auto& [name, width] : {std::pair{"a.png", 40}, {"b.png", 41}, {"c.png", 42}})
            writePicture(f.folder() + u'/' + QLatin1String(name), width);
        f.model->reload();
        if (read.isEmpty())
            QVERIFY(reader.pending() == 0 && !reader.isRunning()); // not even a thread started
        QTRY_COMPARE(done.size(), read.size());
        QTest::qWait(20); // nothing more arrives
        QStringList names;
        for (const QList<QVariant>& signal : std::as_const(done))
            names.append(QFileInfo(signal.at(0).toString()).fileName());
        QCOMPARE(names, read);
        f.model->edit([](AppSettings& s) { s.textRecognition = false; });
        QCOMPARE(reader.pending(), 0);
    }

    // Without the models nothing filters: the search cannot read.
    void searchWithoutModels() {
        Fixture f;
        QTemporaryDir cache;
        writePicture(f.folder() + u"/a.png"_s, 40);
        f.model->reload();
        f.model->setTextReading(
            {TextIndex(cache.path()), [] { return std::make_unique<test::WidthReader>(); }, false});
        QVERIFY(!f.model->readsText());
        f.model->setSearchText(u"매출"_s);
        QTest::qWait(50);
        QVERIFY(!f.model->isFiltered());
        QCOMPARE(f.model->shownItems().size(), 1);
    }

    // A searchable export reads its pages first and says which carry no text.
    void searchableExport_data() {
        QTest::addColumn<bool>("searchable");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("text");
        QTest::newRow("searchable") << true
                                    << u"3쪽짜리 PDF를 저장했습니다 (글자를 읽지 못한 1쪽은 텍스트 없이)"_s
                                    << u"매출 보고서 Revenue table"_s;
        QTest::newRow("plain") << false << u"3쪽짜리 PDF를 저장했습니다"_s << QString();
    }

    void searchableExport() {
        QFETCH(bool, searchable);
        QFETCH(QString, notice);
        QFETCH(QString, text);
        Fixture f([searchable](AppSettings& s) { s.searchablePdf = searchable; });
        QTemporaryDir cache;
        for (const auto& [name, width] : {std::pair{"a.png", 40}, {"b.png", 41}, {"c.png", 43}})
            writePicture(f.folder() + u'/' + QLatin1String(name), width);
        f.model->reload();
        f.model->setTextReading(
            {TextIndex(cache.path()), [] { return std::make_unique<test::WidthReader>(); }, true});
        const QString pdf = f.dir.path() + u"/out.pdf"_s;
        f.desktop.dialogs.nextAnswer = pdf;
        f.model->exportPdf();
        QTRY_VERIFY(!f.model->isExporting());
        QVERIFY(!f.model->exportReading());
        QCOMPARE(f.model->notice().text, notice);
        QCOMPARE(test::pdfText(pdf).simplified(), text);
    }

    void exportNothing() {
        Fixture f;
        f.desktop.dialogs.nextAnswer = f.dir.path() + u"/out.pdf"_s;
        f.model->exportPdf(); // empty library: no dialog
        QVERIFY(f.desktop.dialogs.asked.isEmpty());
        f.add(letters("A"));
        f.model->reload();
        f.desktop.dialogs.nextAnswer.reset(); // the user cancels
        f.model->exportPdf();
        QVERIFY(!f.model->isExporting());
    }

    // ------------------------------------------------------------ displays

    void fullScreenDisplayChoice() {
        Fixture f([](AppSettings& s) { s.fullScreenDisplay = u"MAIN-UUID"_s; });
        QCOMPARE(f.model->fullScreenDisplay()->uuid, u"MAIN-UUID"_s);
        QVERIFY(!f.model->isFullScreenDisplayMissing());
        f.desktop.displays.list = {{2, u"OTHER"_s, u"External"_s, QRectF(0, 0, 1920, 1080)}};
        QSignalSpy displays(f.model.get(), &AppModel::displaysChanged);
        f.model->refreshDisplays();
        f.model->refreshDisplays();
        QCOMPARE(displays.count(), 1); // compared before assigning
        QVERIFY(!f.model->fullScreenDisplay());
        QVERIFY(f.model->isFullScreenDisplayMissing());
        f.model->useFullScreen(std::nullopt);
        QVERIFY(!f.model->isFullScreenDisplayMissing());
        f.model->setFullScreenDisplaySelection(u"OTHER"_s);
        QCOMPARE(f.model->fullScreenDisplay()->name, u"External"_s);
    }

    // ------------------------------------------------------------ permission

    void launchBookkeeping_data() {
        QTest::addColumn<bool>("launchedBefore");
        QTest::addColumn<QString>("lastVersion");
        QTest::addColumn<QString>("grantedVersion");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("updatesLose");
        QTest::addColumn<bool>("needsReset");
        QTest::newRow("first launch without permission")
            << false << QString() << QString() << false << true << false;
        QTest::newRow("same version without permission")
            << true << u"1.3"_s << u"1.3"_s << false << true << false;
        QTest::newRow("update without permission") << true << u"1.2"_s << u"1.2"_s << false << true << true;
        QTest::newRow("update with permission") << true << u"1.2"_s << u"1.2"_s << true << true << false;
        QTest::newRow("version without keys") << true << QString() << QString() << false << true << true;
        // A desktop that keys the permission by the program's name: an update loses nothing.
        QTest::newRow("update, permission kept by name")
            << true << u"1.2"_s << u"1.2"_s << false << false << false;
        QTest::newRow("version without keys, kept by name")
            << true << QString() << QString() << false << false << false;
    }

    void launchBookkeeping() {
        QFETCH(bool, launchedBefore);
        QFETCH(QString, lastVersion);
        QFETCH(QString, grantedVersion);
        QFETCH(bool, granted);
        QFETCH(bool, updatesLose);
        QFETCH(bool, needsReset);
        Fixture f({}, false);
        f.desktop.permission.updatesLose = updatesLose;
        if (launchedBefore)
            f.prefs.setValue(PermissionController::didLaunchBeforeKey, true);
        if (!lastVersion.isNull())
            f.prefs.setValue(PermissionController::lastLaunchedVersionKey, lastVersion);
        if (!grantedVersion.isNull())
            f.prefs.setValue(PermissionController::permissionGrantedVersionKey, grantedVersion);
        f.desktop.permission.granted = granted;
        f.make(u"1.3"_s);
        QCOMPARE(f.model->hasScreenPermission(), granted);
        QCOMPARE(f.model->permissionNeedsReset(), needsReset);
        QCOMPARE(f.prefs.value(PermissionController::lastLaunchedVersionKey).toString(), u"1.3"_s);
        QCOMPARE(f.prefs.value(PermissionController::permissionResetPendingKey).isValid(), needsReset);
        if (granted)
            QCOMPARE(f.prefs.value(PermissionController::permissionGrantedVersionKey).toString(), u"1.3"_s);
    }

    void permissionGrantedLater() {
        Fixture f({}, false);
        f.prefs.setValue(PermissionController::didLaunchBeforeKey, true);
        f.prefs.setValue(PermissionController::permissionGrantedVersionKey, u"0.9"_s);
        f.desktop.permission.granted = false;
        f.make();
        QVERIFY(f.model->permissionNeedsReset());
        QSignalSpy has(f.model.get(), &AppModel::hasScreenPermissionChanged);
        f.model->refreshPermission();
        QCOMPARE(has.count(), 0); // unchanged: not reassigned
        f.desktop.permission.grantOnRequest = true;
        f.model->requestPermission();
        QVERIFY(f.model->hasScreenPermission());
        QVERIFY(!f.model->permissionNeedsReset());
        QCOMPARE(f.prefs.value(PermissionController::permissionGrantedVersionKey).toString(), u"1.0"_s);
        QVERIFY(!f.prefs.value(PermissionController::permissionResetPendingKey).isValid());
    }

    void requestRefusedOpensTheSettings() {
        Fixture f;
        f.desktop.permission.granted = false;
        f.model->refreshPermission();
        f.model->requestPermission();
        QCOMPARE(f.desktop.permission.settingsOpened, 1);
        QVERIFY(!f.model->hasScreenPermission());
    }

    void resetAndRequestAgain_data() {
        QTest::addColumn<bool>("resetWorks");
        QTest::addColumn<bool>("relaunchSet");
        QTest::newRow("reset, relaunch") << true << true;
        QTest::newRow("reset, no relaunch") << true << false;
        QTest::newRow("reset fails") << false << true;
    }

    void resetAndRequestAgain() {
        QFETCH(bool, resetWorks);
        QFETCH(bool, relaunchSet);
        Fixture f({}, false);
        f.prefs.setValue(PermissionController::permissionGrantedVersionKey, u"0.9"_s);
        f.desktop.permission.granted = false;
        f.desktop.permission.resetWorks = resetWorks;
        f.make();
        if (!relaunchSet)
            QObject::disconnect(f.model.get(), &AppModel::relaunchForPermission, nullptr, nullptr);
        f.model->resetPermissionAndRequestAgain();
        QCOMPARE(f.relaunches, resetWorks && relaunchSet ? 1 : 0);
        QCOMPARE(f.desktop.permission.requests, resetWorks && relaunchSet ? 0 : 1);
        QCOMPARE(f.model->permissionNeedsReset(), !resetWorks);
        QCOMPARE(f.prefs.value(PermissionController::permissionResetPendingKey).isValid(), !resetWorks);
        if (!resetWorks) {
            QVERIFY(f.model->notice().isError);
            QVERIFY(f.model->notice().text.startsWith(u"권한 기록을 지우지 못했습니다."_s));
        }
    }
};

QTEST_MAIN(TestAppModel) // a GUI application: the text pages are drawn with fonts
#include "tst_AppModel.moc"
