/*
 * Runs the model's library functions on real files in a temporary folder, with the desktop's
 * clipboard, trash, dialogs and folder watch replaced by fakes. Tests usually write files and call
 * reload() to bring them into the model, then act and compare the shown order, the selection, the
 * notice and often the order file. Letters stand for captures, so "BD" means B.png and D.png.
 * Results that come later, such as image copies and listings after a watch notice, are waited for
 * rather than read at once.
 */
#include "AppFixture.h"
#include "ImageWriter.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {
using Fixture = test::AppFixture;
using test::letters;
using test::setOf;
} // namespace

// The library: listing, selection, order, trash and folders.
class TestLibraryController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "이미지 복사": the picture on the clipboard as PNG (a PNG file's own bytes, a JPEG made PNG, its
    // pixels kept), and a clear word when the file cannot be read or the clipboard refuses.
    void copyImage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("notice");
        const QImage picture = test::screenLikeImage(64, 40);
        // Kept as encoded bytes, because the PNG row must find exactly these on the clipboard
        // again.
        const QByteArray png = ImageWriter::encode(picture, ImageFormat::png, 144, 0.9).value();
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        QImageWriter(&jpeg, "jpeg").write(picture);
        QTest::newRow("a PNG") << u"capture-0001.png"_s << png << false
                               << u"이미지를 클립보드에 복사했습니다"_s;
        QTest::newRow("a JPEG") << u"capture-0001.jpg"_s << jpeg.data() << false
                                << u"이미지를 클립보드에 복사했습니다"_s;
        // The name ends in .png but the content cannot be decoded, so the extension alone must not
        // let the bytes through.
        QTest::newRow("not a picture") << u"capture-0001.png"_s << QByteArray("not a picture") << false
                                       << u"이미지를 읽지 못해 복사하지 못했습니다: capture-0001.png"_s;
        QTest::newRow("the clipboard refuses")
            << u"capture-0001.png"_s << png << true
            << u"클립보드에 복사하지 못했습니다: 창이 앞에 있을 때만 복사할 수 있습니다."_s;
    }

    void copyImage() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        QFETCH(QString, notice);
        Fixture f;
        test::writeFile(f.folder() + u'/' + name, bytes);
        f.model->reload();
        f.desktop.clipboard.refuse = refused;
        f.model->copyImage(name);
        // Waits for the notice, since the copy need not be finished when copyImage() returns.
        QTRY_COMPARE(f.model->notice().text, notice);
        // Both failures must leave the clipboard empty and show an error; there is no picture to
        // compare after that.
        if (refused || notice.startsWith(u"이미지를 읽지"_s)) {
            QVERIFY(f.desktop.clipboard.content.isEmpty());
            QVERIFY(f.model->notice().isError);
            return;
        }
        const QByteArray& copied = f.desktop.clipboard.content;
        QVERIFY(copied.startsWith("\x89PNG"));
        if (name.endsWith(u".png"_s))
            QCOMPARE(copied, bytes);
        // The reference is the decoded file, not the original picture, because JPEG loses detail.
        // Both sides get one pixel format first, as QImage treats images of different formats as
        // unequal.
        QCOMPARE(QImage::fromData(copied).convertToFormat(QImage::Format_RGB32),
                 QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32));
    }

    // A file where the capture folder should be is said as such; once a folder is there, it is
    // watched and its captures shown.
    void aFileInPlaceOfTheFolder() {
        // The model is made only further down, once the file is in place, so it meets the problem
        // when it is created.
        Fixture f({}, false);
        test::writeFile(f.dir.path() + u"/caps"_s);
        f.make();
        QCOMPARE(f.model->folderProblem().title, u"저장 폴더 자리에 파일이 있습니다"_s);
        QVERIFY(f.model->folderProblem().subtitle.contains(f.dir.path() + u"/caps는 폴더가 아닙니다."_s));
        // Attached after the problem was first found, so the one signal counted below is the
        // problem going away.
        QSignalSpy told(f.model.get(), &AppModel::folderProblemChanged);
        QVERIFY(QFile::remove(f.dir.path() + u"/caps"_s));
        QVERIFY(QDir().mkpath(f.dir.path() + u"/caps"_s));
        f.add({u"capture-0001.png"_s});
        f.model->reload();
        // A default-constructed text stands for "no problem".
        QCOMPARE(f.model->folderProblem(), ViewRules::ToastText{});
        QCOMPARE(told.count(), 1);
        QCOMPARE(f.order(), QStringList{u"capture-0001.png"_s});
    }

    // The order file is watched for its content, and a system with no change notices left has the
    // folder looked at instead: the user hears of that once, not at every folder change.
    void theFolderWatch() {
        Fixture f({}, false);
        // Has to be set before make(), because the notice checked below is already there when the
        // model has been made.
        f.desktop.folders.polls = true;
        f.make();
        QCOMPARE(f.desktop.folders.watchedFiles, QStringList{u".glintfold-order.json"_s});
        QCOMPARE(f.model->notice().text,
                 u"시스템의 파일 변경 알림이 모두 쓰이고 있어, 보관함 폴더를 2초마다 다시 확인합니다."_s);
        QVERIFY(!f.model->notice().isError);
        f.model->setNotice({});
        // Changing to a subfolder starts a second watch. The system still polls, but the cleared
        // notice must not come back.
        f.set([&](AppSettings& s) { s.subfolder = u"B"_s; });
        QCOMPARE(f.desktop.folders.watched.size(), 2);
        QVERIFY(f.model->notice().isNull());
    }

    // The changes of one moment come to one listing: a capture of ours is shown at once, and the
    // folder's watch telling of it (and of anything else) lists the folder once, soon after.
    void changesComeToOneListing() {
        Fixture f;
        f.add(letters("AB"));
        f.model->reload();
        QSignalSpy items(f.model.get(), &AppModel::itemsChanged);
        // Records the order from inside the captured signal, which proves that the new file is
        // listed by the time listeners hear of it.
        QStringList atCapture;
        connect(f.model.get(), &AppModel::captured, this, [&] { atCapture = f.order(); });
        f.capturer.answer(test::FakeScreenCapturer::image(test::screenLikeImage(16, 9)));
        f.model->captureNow();
        QTRY_COMPARE(f.captured, 1);
        QCOMPARE(atCapture, (QStringList{u"A.png"_s, u"B.png"_s, u"capture-0001.png"_s})); // at once
        QTRY_COMPARE(items.count(), 1);
        // This notice names only the capture just listed, so it must not cause another listing. X,
        // added unannounced, shows it: had the folder been read again, the order would hold four
        // names, not three.
        f.desktop.folders.change(QStringList{u"capture-0001.png"_s}); // the watch tells of it
        f.add(letters("X")); // unseen by the watch: not listed for a capture of ours
        // Three times the reload delay, long enough for a listing that was wrongly scheduled to
        // have run.
        QTest::qWait(LibraryController::reloadAfterMs * 3);
        QCOMPARE(items.count(), 1);
        QCOMPARE(f.order().size(), 3);
        f.add(letters("D"));
        // Two notices within one delay. The count is still 1 right after them and 2 in the end, so
        // they share one listing.
        f.desktop.folders.change();
        f.desktop.folders.change();
        QCOMPARE(items.count(), 1); // not yet
        // The listing reads the whole folder, so X, which no notice named, now appears along with
        // D.
        QTRY_COMPARE(f.order(),
                     (QStringList{u"A.png"_s, u"B.png"_s, u"capture-0001.png"_s, u"D.png"_s, u"X.png"_s}));
        QTest::qWait(LibraryController::reloadAfterMs * 3);
        QCOMPARE(items.count(), 2); // one listing for both notices
    }

    // Pictures whose names are not UTF-8 cannot be shown: the user hears which, once while they stay.
    void picturesWithNamesThatAreNotUtf8() {
        Fixture f;
        f.add(letters("A"));
        // The raw bytes go straight to creat(), since a QString could not carry this name
        // unchanged. A failed creat() returns -1, which makes close() fail as well, so the
        // comparison with 0 covers both calls.
        const QByteArray cp949 = QFile::encodeName(f.folder()) + "/\xC8\xB8\xC0\xC7.png";
        QCOMPARE(::close(::creat(cp949.constData(), 0644)), 0);
        f.model->reload();
        QCOMPARE(f.order(), QStringList{u"A.png"_s});
        QCOMPARE(f.model->notice().text,
                 u"이름이 UTF-8이 아닌 이미지 1장은 보관함에 보이지 않습니다. 파일 관리자에서 "
                 u"이름을 바꿔 주세요: \\xC8\\xB8\\xC0\\xC7.png"_s);
        // Clearing the notice first is what makes the next check mean something: a repeated
        // message would show up again.
        f.model->setNotice({});
        f.model->reload();
        QVERIFY(f.model->notice().isNull()); // told already
    }

    void reloadPrunesSelectionAndPreview() {
        Fixture f;
        f.add(letters("ABC"));
        f.model->reload();
        f.model->selectAll();
        f.model->setPreviewID(u"B.png"_s);
        QFile::remove(f.folder() + u"/B.png"_s);
        // The fake only announces a change; the model lists the folder after its delay, so the
        // selection is waited for. B must leave the selection and the preview together.
        f.desktop.folders.change(); // the watcher reloads, soon
        QTRY_COMPARE(f.model->selection(), setOf("AC"));
        QVERIFY(f.model->previewID().isNull());
    }

    void reloadDuringADragChangesNothing() {
        Fixture f;
        f.add(letters("ABC"));
        f.model->reload();
        // From here until the id is cleared, reload() leaves the list alone, so rows cannot shift
        // under the pointer.
        f.model->setDraggingID(u"A.png"_s);
        f.add(letters("D"));
        QSignalSpy items(f.model.get(), &AppModel::itemsChanged);
        f.model->reload();
        QCOMPARE(items.count(), 0);
        // A takes C's place and the others close up: ABC becomes BCA.
        f.model->dragReposition(u"A.png"_s, u"C.png"_s);
        QCOMPARE(f.order(), letters("BCA"));
        QVERIFY(!QFileInfo::exists(f.folder() + u"/.glintfold-order.json"_s)); // not saved while dragging
        // The drag has to end before the reload, which would otherwise be ignored again. D, absent
        // from the saved order, is then added at the end.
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
        // Nothing in the folder changed since the last reload, so none of the three signals may
        // fire.
        f.model->reload();
        QCOMPARE(items.count() + folders.count() + selection.count(), 0);
    }

    void clicks_data() {
        QTest::addColumn<QStringList>("clicks"); // "B", "+E" shift, "*D" command
        QTest::addColumn<QString>("selected");
        QTest::newRow("plain") << QStringList{u"B"_s} << u"B"_s;
        QTest::newRow("shift extends from the anchor") << QStringList{u"B"_s, u"+E"_s} << u"BCDE"_s;
        // The anchor stays at B through shift clicks: +E selects B to E, then +A replaces that
        // with A to B.
        QTest::newRow("shift backwards") << QStringList{u"B"_s, u"+E"_s, u"+A"_s} << u"AB"_s;
        QTest::newRow("command adds") << QStringList{u"B"_s, u"+E"_s, u"+A"_s, u"*D"_s} << u"ABD"_s;
        // The command click on D makes D the anchor, so +F selects D to F and B is dropped.
        QTest::newRow("command moves the anchor") << QStringList{u"B"_s, u"*D"_s, u"+F"_s} << u"DEF"_s;
        QTest::newRow("command removes") << QStringList{u"B"_s, u"*B"_s} << u""_s;
        QTest::newRow("shift without anchor") << QStringList{u"+C"_s} << u"C"_s;
        // Select all leaves C as the anchor, so +D gives C to D and not a range from the first
        // capture.
        QTest::newRow("select all keeps the anchor") << QStringList{u"C"_s, u"all"_s, u"+D"_s} << u"CD"_s;
        // "-B" deletes the file and reloads. With its anchor gone, the shift click selects E
        // alone.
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
                // Shift is passed along on purpose: Ctrl wins, so the click toggles one capture
                // and does not extend the range.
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
        // The selected captures keep their order among themselves: C and E go ahead of A, B and D.
        QTest::newRow("to front") << u"front"_s << u"CE"_s << u"CEABD"_s;
        QTest::newRow("to front, all selected") << u"front"_s << u"ABCDE"_s << u"ABCDE"_s;
        QTest::newRow("to back") << u"back"_s << u"AC"_s << u"BDEAC"_s;
        // A is already first and stays there, while C still moves one place past B.
        QTest::newRow("one earlier") << u"earlier"_s << u"AC"_s << u"ACBDE"_s;
        // The neighbours B and C move as a block past D and do not swap with each other.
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
        // Reads the file directly, so an order that only changed in memory would fail here.
        QCOMPARE(CaptureLibrary::loadOrder(f.folder()), want); // written to the order file
        QCOMPARE(f.model->selection(), setOf(selected.toLatin1().constData()));
        f.model->reload();
        QCOMPARE(f.order(), want); // and read back
    }

    void sortByName() {
        Fixture f;
        // The numbers compare by value, 1, 2, 10; plain text order would put 10 before 2. Passing
        // true sorts descending.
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
        // Watches the model through the changes below and fails the test if its signals and its
        // rows disagree.
        QAbstractItemModelTester tester(f.model->itemsModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy moved(f.model->itemsModel(), &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(f.model->itemsModel(), &QAbstractItemModel::modelReset);
        f.model->setDraggingID(u"A.png"_s);
        f.model->dragReposition(u"A.png"_s, u"C.png"_s);
        // A drag must arrive as one row move. A reset would make a view rebuild all its rows in
        // the middle of the drag.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(reset.count(), 0);
        f.model->setSelection(setOf("D"));
        f.model->setDraggingID({});
        f.model->moveSelection(true);
        QCOMPARE(f.model->itemsModel()
                     ->data(f.model->itemsModel()->index(0), CaptureItemsModel::IdRole)
                     .toString(),
                 u"D.png"_s);
        // The selected state travels with D to row 0 and does not stay at the row it had before.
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
        // A and C go and B stays, so BD is left. The notice counts only the failure and does not
        // mention the two that were moved.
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
        // The fake refuses by full path, and its reason is the text that the notice repeats after
        // the colon.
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
        // The selection is emptied even when some captures could not be moved and are still
        // listed.
        QVERIFY(f.model->selection().isEmpty());
        QCOMPARE(f.model->notice().text, notice);
        QCOMPARE(f.model->notice().isError, isError);
        // The trashed names must leave the order file too, while the ones that failed keep their
        // places in it.
        QCOMPARE(CaptureLibrary::loadOrder(f.folder()), letters(left.toLatin1().constData()));
    }

    // Ctrl+Z or the notice's "되돌리기": the last trash comes back from the Trash, each capture at
    // its place among the others (also after a reorder), selected; never over a file that has
    // taken its name, and not after the folder changed or where the Trash gives nothing back.
    void undoTrash_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("offered");  // the trash's notice offers "되돌리기"
        QTest::addColumn<QString>("order"); // after the undo
        QTest::addColumn<QString>("notice");
        QTest::newRow("two apart, back at their places")
            << u"BD"_s << u""_s << true << u"ABCDE"_s << u"2장을 휴지통에서 되돌렸습니다"_s;
        QTest::newRow("the first and the last")
            << u"AE"_s << u""_s << true << u"ABCDE"_s << u"2장을 휴지통에서 되돌렸습니다"_s;
        // Trashing leaves ACE and the reverse makes it ECA. B returns to second place and D to
        // fourth, which gives EBCDA.
        QTest::newRow("after a reverse, at their places in the new order")
            << u"BD"_s << u"reverse"_s << true << u"EBCDA"_s << u"2장을 휴지통에서 되돌렸습니다"_s;
        QTest::newRow("a capture made since stays last")
            << u"B"_s << u"capture"_s << true << u"ABCDEF"_s << u"1장을 휴지통에서 되돌렸습니다"_s;
        // The new B.png is listed last, as ACEB. Only D can come back, to fourth place, giving
        // ACEDB.
        QTest::newRow("a new file under its name is kept, the trashed one stays in the Trash")
            << u"BD"_s << u"sameName"_s << true << u"ACEDB"_s
            << u"1장을 휴지통에서 되돌리지 못했습니다: 같은 이름의 파일이 이미 있습니다."_s;
        QTest::newRow("another folder since: nothing to undo")
            << u"B"_s << u"otherFolder"_s << true << u""_s << u""_s;
        // Undo is not offered and calling it does nothing, so the order stays ACDE and the notice
        // is still the one from trashing.
        QTest::newRow("the sandbox's Trash gives nothing back")
            << u"B"_s << u"portal"_s << false << u"ACDE"_s << u"1장을 휴지통으로 옮겼습니다"_s;
    }
    void undoTrash() {
        QFETCH(QString, selected);
        QFETCH(QString, meanwhile);
        QFETCH(bool, offered);
        QFETCH(QString, order);
        QFETCH(QString, notice);
        Fixture f;
        f.add(letters("ABCDE"));
        f.model->reload();
        // Set before trashing, because the offer to undo is checked right after it.
        f.desktop.files.throughPortal = meanwhile == u"portal";
        f.model->setSelection(setOf(selected.toLatin1().constData()));
        f.model->trashSelected();
        QCOMPARE(f.model->notice().offersUndo, offered);
        QCOMPARE(f.model->canUndoTrash(), offered);
        if (meanwhile == u"reverse") {
            f.model->reverseOrder();
        } else if (meanwhile == u"capture") {
            f.add(letters("F"));
            f.model->reload();
        } else if (meanwhile == u"sameName") {
            test::writeFile(f.folder() + u"/B.png"_s, "another program's");
            f.model->reload();
        } else if (meanwhile == u"otherFolder") {
            // Creating a folder also switches to it, which ends the offer; calling undoTrash()
            // anyway must restore nothing from the folder left behind.
            f.model->createFolder(u"보고서"_s);
            QVERIFY(!f.model->canUndoTrash());
            f.model->undoTrash();
            QVERIFY(f.desktop.files.restored.isEmpty());
            return;
        }

        f.model->undoTrash();
        QCOMPARE(f.order(), letters(order.toLatin1().constData()));
        QCOMPARE(CaptureLibrary::loadOrder(f.folder()), letters(order.toLatin1().constData()));
        QCOMPARE(f.model->notice().text, notice);
        // The undo is used up even when one of the captures could not be restored.
        QVERIFY(!f.model->canUndoTrash()); // once
        if (meanwhile == u"portal")
            return;
        if (meanwhile == u"sameName") {
            // The other program's file must be untouched, and only D, which really came back, is
            // selected.
            QCOMPARE(test::readFile(f.folder() + u"/B.png"_s), QByteArray("another program's"));
            QCOMPARE(f.model->selection(), setOf("D"));
        } else {
            QCOMPARE(f.model->selection(), setOf(selected.toLatin1().constData()));
        }
    }

    void folders() {
        Fixture f;
        // The space and the line break around the name are removed before the folder is made, and
        // the model then moves into it.
        f.model->createFolder(u" 보고서\n"_s);
        QCOMPARE(f.model->settings().subfolder, std::optional(u"보고서"_s));
        QCOMPARE(f.desktop.folders.watched.last(), f.dir.path() + u"/caps/보고서"_s);
        QCOMPARE(f.model->folders(), QStringList{u"보고서"_s});
        // The count is taken before the repeated call, so a needless write of the same settings
        // would show.
        const int writes = f.prefs.writes;
        f.model->createFolder(u"보고서"_s); // already the current one: only a reload
        QCOMPARE(f.prefs.writes, writes);
        f.model->createFolder(u"..."_s);
        QCOMPARE(f.model->notice().text, u"폴더 이름으로 쓸 수 없습니다. 다른 이름을 입력해 주세요."_s);
        QVERIFY(f.model->notice().isError);
        // No subfolder means the save directory itself.
        f.model->selectFolder(std::nullopt);
        QCOMPARE(f.model->saveDirectory(), f.dir.path() + u"/caps"_s);

        // The fake dialog answers with this value, so it has to be set before the prompt. The name
        // the prompt suggests is recorded after "folder:".
        f.desktop.dialogs.nextAnswer = u"새 폴더"_s;
        f.model->promptNewFolder();
        QCOMPARE(f.desktop.dialogs.asked.last(), u"folder:2026-12-15 0931"_s);
        QCOMPARE(f.model->settings().subfolder, std::optional(u"새 폴더"_s));

        f.desktop.dialogs.nextAnswer = f.dir.path() + u"/elsewhere"_s;
        f.model->chooseSaveDirectory();
        QCOMPARE(f.model->settings().saveDirectoryPath, f.dir.path() + u"/elsewhere"_s);
        // A subfolder belongs to the old save directory, so choosing another directory clears it.
        QVERIFY(!f.model->settings().subfolder);

        f.model->openSaveDirectory();
        QCOMPARE(f.desktop.files.opened.last(), f.dir.path() + u"/elsewhere"_s);
    }
};

QTEST_MAIN(TestLibraryController)
#include "tst_LibraryController.moc"
