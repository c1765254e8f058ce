#include "DesktopAdapters.h"
#include "FileWriting.h"
#include "ImageWriter.h"
#include "OwnWindows.h"
#include "TestFiles.h"
#include "ThumbnailCache.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// A 4K screen, which takes a worker a while, and a small picture, in the folder.
std::pair<QString, QString> bigAndSmallPictures(const QTemporaryDir& dir) {
    const QString big = dir.filePath(u"big.png"_s), small = dir.filePath(u"small.png"_s);
    test::writeFile(
        big, ImageWriter::encode(test::screenLikeImage(3840, 2160), ImageFormat::png, 72, 0.9).value());
    test::writeFile(small,
                    ImageWriter::encode(test::screenLikeImage(300, 200), ImageFormat::png, 72, 0.9).value());
    return {big, small};
}

} // namespace

class TestDesktopAdapters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void watcherSeesTheFolderOnly() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        int changes = 0;
        SystemFolderWatching folders;
        std::optional<QStringList> told;
        auto watch = folders.watch(dir.path(), {}, [&](const std::optional<QStringList>& appeared) {
            ++changes;
            told = appeared;
        });
        QVERIFY(watch);
        test::writeFile(dir.path() + u"/sub/inside.png"_s);
        QTest::qWait(200);
        QCOMPARE(changes, 0); // a subfolder's contents are not watched
        test::writeFile(dir.path() + u"/capture-0001.png"_s);
        QTRY_VERIFY(changes >= 1);
        // What appeared is named; a file that went is not (anything may have to be listed again).
        QVERIFY(told && !told->isEmpty() && told->count(u"capture-0001.png"_s) == told->size());
        const int beforeRemoval = changes;
        QVERIFY(QFile::remove(dir.path() + u"/capture-0001.png"_s));
        QTRY_VERIFY(changes > beforeRemoval);
        QVERIFY(!told);
        // A capture written as ours are (an unnamed file linked to its name) is told by its name
        // alone, not by the "#inode" Linux names the unnamed file's close with.
        const int beforeCapture = changes;
        QVERIFY(!FileWriting::writeNewFile(dir.path() + u"/capture-0002.png"_s, "picture"));
        QTRY_VERIFY(changes > beforeCapture);
        QTest::qWait(100);
        QVERIFY(told && !told->isEmpty());
        QCOMPARE(told->count(u"capture-0002.png"_s), told->size());
        watch.reset();
        const int seen = changes;
        test::writeFile(dir.path() + u"/capture-0002.png"_s);
        QTest::qWait(200);
        QCOMPARE(changes, seen); // released: no callback follows
    }

    // The folder deleted and made again, made only later, or first a file where it should be: once it
    // is a folder, new captures in it are seen.
    void watcherFollowsTheFolder_data() {
        QTest::addColumn<QString>("startsAs"); // "folder", "nothing", "file"
        QTest::newRow("deleted and made again") << u"folder"_s;
        QTest::newRow("made after the watch began") << u"nothing"_s;
        QTest::newRow("a file in its place at first") << u"file"_s;
    }

    void watcherFollowsTheFolder() {
        QFETCH(QString, startsAs);
        QTemporaryDir dir;
        const QString folder = dir.path() + u"/Glintfold/회의"_s; // two levels that may not exist
        if (startsAs == u"folder"_s) {
            QVERIFY(QDir().mkpath(folder));
            test::writeFile(folder + u"/capture-0001.png"_s);
        } else if (startsAs == u"file"_s) {
            QVERIFY(QDir().mkpath(dir.path() + u"/Glintfold"_s));
            test::writeFile(folder);
        }
        int changes = 0;
        SystemFolderWatching folders;
        auto watch = folders.watch(folder, {}, [&](const std::optional<QStringList>&) { ++changes; });
        QVERIFY(watch);
        if (startsAs == u"folder"_s) {
            QVERIFY(QDir(dir.path() + u"/Glintfold"_s).removeRecursively());
            QTRY_VERIFY(changes >= 1);
        } else if (startsAs == u"file"_s) {
            QVERIFY(QFile::remove(folder));
        }
        const int beforeMade = changes;
        QVERIFY(QDir().mkpath(folder));
        QTRY_VERIFY(changes > beforeMade);
        const int beforeCapture = changes;
        test::writeFile(folder + u"/capture-0001.png"_s);
        QTRY_VERIFY(changes > beforeCapture);
    }

    // An editor, or a shell's `>`, writes the order file in place: no entry of the folder changes, and
    // the watch still tells of it. Our own hidden temporaries, closed before they are named, do not.
    void watcherSeesAFileWrittenInPlace() {
        QTemporaryDir dir;
        const QString order = dir.filePath(u".glintfold-order.json"_s);
        test::writeFile(order, "[]");
        test::writeFile(dir.filePath(u".capture-0001.png.AbCdEf"_s), "half");
        int changes = 0;
        SystemFolderWatching folders;
        std::optional<QStringList> told;
        auto watch = folders.watch(dir.path(), {u".glintfold-order.json"_s},
                                   [&](const std::optional<QStringList>& appeared) {
                                       ++changes;
                                       told = appeared;
                                   });
        QVERIFY(watch && !watch->polling());
        QFile hidden(dir.filePath(u".capture-0001.png.AbCdEf"_s));
        QVERIFY(hidden.open(QIODevice::WriteOnly | QIODevice::Append));
        hidden.write("more");
        hidden.close();
        QTest::qWait(200);
        QCOMPARE(changes, 0);
        QFile inPlace(order);
        QVERIFY(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate)); // same inode, same entry
        inPlace.write(R"({"order":["capture-0002.png","capture-0001.png"]})");
        inPlace.close();
        QTRY_VERIFY(changes >= 1);
        QCOMPARE(told, std::optional(QStringList{u".glintfold-order.json"_s}));
    }

    // With inotify's watches used up (fs.inotify.max_user_watches, here 0 in a user namespace of the
    // test's own), the folder is looked at every two seconds: new captures and an order file written
    // in place are still seen, and the watch says that it polls.
    void watcherPollsWithoutWatchesLeft() {
        if (qEnvironmentVariableIsSet("GLINTFOLD_TEST_NO_WATCHES")) {
            QTemporaryDir dir;
            const QString order = dir.filePath(u".glintfold-order.json"_s);
            test::writeFile(order, "[]");
            int changes = 0;
            SystemFolderWatching folders;
            auto watch = folders.watch(dir.path(), {u".glintfold-order.json"_s},
                                       [&](const std::optional<QStringList>&) { ++changes; });
            QVERIFY(watch && watch->polling());
            test::writeFile(dir.filePath(u"capture-0001.png"_s));
            QTRY_VERIFY_WITH_TIMEOUT(changes >= 1, 5000);
            const int seen = changes;
            QTest::qWait(10);
            QFile inPlace(order);
            QVERIFY(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
            inPlace.write(R"({"order":["capture-0001.png"]})");
            inPlace.close();
            QTRY_VERIFY_WITH_TIMEOUT(changes > seen, 5000);
            return;
        }
        QProcess inside;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"GLINTFOLD_TEST_NO_WATCHES"_s, u"1"_s);
        inside.setProcessEnvironment(env);
        inside.setProcessChannelMode(QProcess::ForwardedChannels);
        inside.start(
            u"unshare"_s,
            {u"-Ur"_s, u"sh"_s, u"-c"_s,
             u"echo 0 > /proc/sys/user/max_inotify_watches && exec \"$0\" watcherPollsWithoutWatchesLeft"_s,
             QCoreApplication::applicationFilePath()});
        QVERIFY(inside.waitForFinished(60000));
        QCOMPARE(inside.exitStatus(), QProcess::NormalExit);
        QCOMPARE(inside.exitCode(), 0);
    }

    void thumbnails() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"wide.png"_s);
        test::writeFile(
            path, ImageWriter::encode(test::screenLikeImage(3000, 1000), ImageFormat::png, 72, 0.9).value());
        ThumbnailCache& cache = ThumbnailCache::shared();
        const int before = cache.decodeCount();
        QImage thumb = cache.image(path, 300).result();
        QCOMPARE(thumb.size(), QSize(300, 100));
        QCOMPARE(cache.image(path, 300).result().size(), QSize(300, 100));
        QCOMPARE(cache.decodeCount(), before + 1); // the second came from the cache
        QCOMPARE(cache.image(path, 150).result().size(), QSize(150, 50));
        QCOMPARE(cache.decodeCount(), before + 2); // another size: decoded again

        QTest::qWait(20);
        test::writeFile(
            path, ImageWriter::encode(test::screenLikeImage(1000, 1000), ImageFormat::png, 72, 0.9).value());
        QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
        QCOMPARE(cache.image(path, 300).result().size(), QSize(300, 300)); // a changed file: a fresh one

        const QString missing = dir.filePath(u"missing.png"_s);
        QVERIFY(cache.image(missing, 300).result().isNull());
        const int afterMissing = cache.decodeCount();
        QVERIFY(cache.image(missing, 300).result().isNull());
        QCOMPARE(cache.decodeCount(), afterMissing + 1); // failures are not stored: tried again
    }

    void cancelledRequestsAreNotDecoded() {
        QTemporaryDir dir;
        const auto [big, small] = bigAndSmallPictures(dir);
        ThumbnailCache cache(1); // one worker: the second request waits behind the first
        QFuture<QImage> first = cache.image(big, 640);
        QFuture<QImage> second = cache.image(small, 640);
        second.cancel();
        QCOMPARE(first.result().width(), 640);
        second.waitForFinished();
        QCOMPARE(cache.decodeCount(), 1);
        QCOMPARE(cache.image(small, 640).result().size(), QSize(300, 200)); // asked again: made
    }

    // A picture in the cache is there at once, even while the only worker decodes another.
    void cachedPicturesDoNotWait() {
        QTemporaryDir dir;
        const auto [big, small] = bigAndSmallPictures(dir);
        ThumbnailCache cache(1);
        QCOMPARE(cache.image(small, 640).result().size(), QSize(300, 200));
        QFuture<QImage> first = cache.image(big, 640);
        const QFuture<QImage> again = cache.image(small, 640);
        QVERIFY(again.isFinished());
        QVERIFY(!first.isFinished()); // the worker is still busy with the big one
        QCOMPARE(again.result().size(), QSize(300, 200));
        QCOMPARE(first.result().width(), 640);
        QCOMPARE(cache.decodeCount(), 2);
    }

    // With the worker busy, a picture on screen is decoded before one asked for ahead of it earlier.
    void picturesOnScreenFirst() {
        QTemporaryDir dir;
        const auto [big, small] = bigAndSmallPictures(dir);
        const QString ahead = dir.filePath(u"ahead.png"_s);
        QVERIFY(QFile::copy(big, ahead));
        ThumbnailCache cache(1);
        const QFuture<QImage> busy = cache.image(big, 640);
        const QFuture<QImage> later = cache.image(ahead, 640, false);
        const QFuture<QImage> first = cache.image(small, 640, true);
        QCOMPARE(first.result().size(), QSize(300, 200));
        QVERIFY(!later.isFinished());
        QCOMPARE(later.result().width(), 640);
        QCOMPARE(busy.result().width(), 640);
    }

    void clipboardTakesPng() {
        const QByteArray png =
            ImageWriter::encode(test::screenLikeImage(20, 10), ImageFormat::png, 72, 0.9).value();
        SystemClipboard clipboard;
        QVERIFY(clipboard.setPng(png));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->data(u"image/png"_s), png);
    }

    // The user's own trash, even when ~/.local/share does not exist yet; never the working folder;
    // and back from it, once.
    void trash() {
        QTemporaryDir home, work;
        qputenv("XDG_DATA_HOME", (home.path() + u"/data"_s).toUtf8());
        const QString file = home.path() + u"/capture-0001.png"_s;
        test::writeFile(file);
        const QString before = QDir::currentPath();
        QDir::setCurrent(work.path());
        SystemFileManager files;
        const auto moved = files.moveToTrash(file);
        QDir::setCurrent(before);
        QVERIFY(moved);
        QVERIFY(!QFile::exists(file));
        const QString trashed = home.path() + u"/data/Trash/files/capture-0001.png"_s;
        QCOMPARE(moved.value().trashed, trashed);
        QVERIFY(QFile::exists(trashed));
        QCOMPARE(test::entriesOf(work.path()), QStringList());
        QCOMPARE(files.moveToTrash(file).error(), u"파일이 이미 없습니다."_s); // gone already

        QVERIFY(files.restoreFromTrash(moved.value()));
        QVERIFY(QFile::exists(file));
        QVERIFY(!QFile::exists(trashed));
        QCOMPARE(files.restoreFromTrash(moved.value()).error(), u"휴지통에 파일이 더 이상 없습니다."_s);
        QCOMPARE(files.restoreFromTrash(TrashedFile{file, {}}).error(),
                 u"휴지통에서 되돌릴 수 없는 파일입니다."_s);
    }

    // A capture waits for the desktop's closing animation of our hidden windows, and no longer.
    // A window shown while ours are left out of a capture (the settings opened from the tray while a
    // portal waits) is left out too, and comes back with the others; a menu is let be.
    void windowsShownWhileLeftOutStayOut() {
        QWindow library, settings, menu;
        menu.setFlags(Qt::Popup);
        library.show();
        QTRY_VERIFY(library.isVisible());
        QVERIFY(OwnWindows::setHidden(true));
        QVERIFY(!library.isVisible());
        settings.show();
        menu.show();
        QTest::qWait(50);
        QVERIFY(!settings.isVisible());
        QVERIFY(menu.isVisible());
        menu.hide();
        QVERIFY(OwnWindows::setHidden(false));
        QVERIFY(library.isVisible());
        QVERIFY(settings.isVisible());
        // Brought back, the guard is gone: a window shown now stays.
        QWindow later;
        later.show();
        QTest::qWait(50);
        QVERIFY(later.isVisible());
    }

    void closeAnimation_data() {
        QTest::addColumn<QString>("desktop");       // XDG_CURRENT_DESKTOP
        QTest::addColumn<QByteArray>("kdeglobals"); // empty: no such file
        QTest::addColumn<int>("ms");
        QTest::newRow("GNOME") << u"GNOME"_s << QByteArray() << 190;
        QTest::newRow("Ubuntu's GNOME") << u"ubuntu:GNOME"_s << QByteArray() << 190;
        QTest::newRow("KDE at its default speed") << u"KDE"_s << QByteArray() << 240;
        QTest::newRow("KDE at half the time")
            << u"KDE"_s << QByteArray("[KDE]\nAnimationDurationFactor=0.5\n") << 140;
        QTest::newRow("KDE with animations off")
            << u"KDE"_s << QByteArray("[KDE]\nAnimationDurationFactor=0\n") << 0;
        QTest::newRow("KDE with a broken factor")
            << u"KDE"_s << QByteArray("[KDE]\nAnimationDurationFactor=fast\n") << 240;
        QTest::newRow("sway") << u"sway"_s << QByteArray() << 0;
        QTest::newRow("unknown") << QString() << QByteArray() << 0;
    }

    void closeAnimation() {
        QFETCH(QString, desktop);
        QFETCH(QByteArray, kdeglobals);
        QFETCH(int, ms);
        QTemporaryDir dir;
        QString path;
        if (!kdeglobals.isEmpty()) {
            path = dir.filePath(u"kdeglobals"_s);
            test::writeFile(path, kdeglobals);
        }
        QCOMPARE(OwnWindows::closeAnimationMs(desktop, path), ms);
    }
};

QTEST_MAIN(TestDesktopAdapters)
#include "tst_DesktopAdapters.moc"
