/*
 * Takes CaptureService from a press to a file on disk, with a fake screen source in place of a
 * real one. The settings give a target, the source answers with an image, and the service encodes
 * it and passes it to a file writer under the next free number. The tests replace one or another
 * of these parts, such as the source's answer, the writer or the folder listing, and compare the
 * future's result with what the folder holds. Later tests use FileWriting directly, down to a real
 * exFAT image. The source is declared before the service that refers to it, so it outlives the
 * service.
 */
#include "CaptureService.h"
#include "FakeScreenCapturer.h"
#include "FileWriting.h"
#include "TestFiles.h"
#include "WithoutThreads.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

// addColumn and QFETCH work through Qt's meta-types, so these types are declared before the slots
// that use them and outside any namespace.
Q_DECLARE_METATYPE(glintfold::CaptureError)
Q_DECLARE_METATYPE(glintfold::FileWriting::NewFileWay)
Q_DECLARE_METATYPE(glintfold::test::FakeScreenCapturer::Answer)

// Something done to the save folder (under root) between two captures.
using FolderChange = std::function<void(const QString& root, const QString& folder)>;
Q_DECLARE_METATYPE(FolderChange)

namespace {

// Waits for the future and takes its result. The parameter is a copy, but a QFuture is a handle to
// shared state, so the caller's own future stays usable.
template<typename T> T resultOf(QFuture<T> future) {
    // The service works on its own thread, so waiting here cannot block it.
    future.waitForFinished();
    // A cancelled future can finish without a result, and result() would then read one that is not
    // there. qFatal ends the run and names the reason.
    if (future.resultCount() == 0)
        qFatal("a capture future finished without a result");
    return future.result();
}

// The other settings keep their defaults, which the tests rely on: full screen, PNG and the prefix
// capture.
AppSettings settingsIn(const QString& folder) {
    AppSettings s;
    s.saveDirectoryPath = folder;
    return s;
}

// Lowers the file-size limit for the lifetime of the object, so that writes past it fail with EFBIG
// (for root too). SIGXFSZ is ignored meanwhile.
class FileSizeLimit {
public:
    // The limit and the signal handler hold for the whole process. That is how they reach the
    // service's own threads, and why the objects live in short scopes.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // The soft limit alone is lowered. A process without privileges cannot raise its hard
        // limit again, so the destructor could not restore that one.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the handler does. In the other order there would be a moment in
    // which a long write could end the process through SIGXFSZ.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class TestCaptureService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void target_data() {
        QTest::addColumn<AppSettings>("settings");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("isRegion");
        AppSettings region;
        region.mode = CaptureMode::region;
        QTest::newRow("region mode without region") << region << false << false;
        region.region = CaptureRegion{7, QRectF(1, 2, 30, 40)};
        QTest::newRow("region mode with region") << region << true << true;
        AppSettings full;
        // A region is set here too, but the mode keeps its default, so the row shows that the mode
        // decides and not the presence of a region.
        full.region = CaptureRegion{7, QRectF(1, 2, 30, 40)};
        full.fullScreenDisplay = u"UUID-1"_s;
        QTest::newRow("full screen ignores the region") << full << true << false;
    }

    void target() {
        QFETCH(AppSettings, settings);
        QFETCH(bool, ok);
        QFETCH(bool, isRegion);
        const auto t = CaptureService::target(settings);
        QCOMPARE(t.ok(), ok);
        // The error is checked and the slot ends here, because value() below requires a successful
        // result.
        if (!ok) {
            QCOMPARE(t.error(), CaptureError::regionNotSet());
            return;
        }
        // std::get throws when the variant holds the other type, so each branch checks the kind of
        // target along with its content.
        if (isRegion)
            QCOMPARE(std::get<CaptureRegion>(t.value()), *settings.region);
        else
            QCOMPARE(std::get<FullScreenTarget>(t.value()).display, settings.fullScreenDisplay);
    }

    // The settings are checked before anything else happens: the source is not asked and the
    // folder is not made. This holds for captureImage as well, although it saves nothing.
    void regionNotSetTouchesNothing() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        CaptureService service(source);
        AppSettings s = settingsIn(root.path() + u"/new"_s);
        s.mode = CaptureMode::region;
        QCOMPARE(resultOf(service.capture(s)).error(), CaptureError::regionNotSet());
        QCOMPARE(resultOf(service.captureImage(s)).error(), CaptureError::regionNotSet());
        QVERIFY(source.targets().isEmpty());
        QVERIFY(!QFileInfo::exists(root.path() + u"/new"_s));
    }

    // A plain file stands where the folder should be, so making the folder fails with ENOTDIR. The
    // folder is prepared before the screen is grabbed, so a hopeless save costs no grab.
    void folderThatIsAFile() {
        QTemporaryDir root;
        const QString path = root.path() + u"/file"_s;
        test::writeFile(path);
        test::FakeScreenCapturer source;
        CaptureService service(source);
        const auto r = resultOf(service.capture(settingsIn(path)));
        QCOMPARE(r.error(), CaptureError::cannotCreateDirectory(path, ENOTDIR));
        QVERIFY(r.error().errorDescription().contains(path));
        QVERIFY(source.targets().isEmpty()); // the screen was never asked
    }

    void createsMissingFoldersAndNumbers_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QStringList() << u"capture"_s << u"capture-0001.png"_s;
        // The highest number present is 3, so the next is 4 and the free 2 stays free.
        QTest::newRow("gap kept") << QStringList{u"capture-0001.png"_s, u"capture-0003.png"_s} << u"capture"_s
                                  << u"capture-0004.png"_s;
        QTest::newRow("other prefix ignored")
            << QStringList{u"shot-0009.png"_s} << u"capture"_s << u"capture-0001.png"_s;
        // The prefix is cleaned before it becomes part of a path, so the file stays in the chosen
        // folder and does not land in its parent.
        QTest::newRow("prefix cleaned") << QStringList() << u"../x"_s << u"x-0001.png"_s;
        // .x-0004.png begins with a dot and so does not have the prefix x; the numbering starts at
        // 0001 all the same.
        QTest::newRow("hidden file counts") << QStringList{u".x-0004.png"_s} << u"x"_s << u"x-0001.png"_s;
    }

    void createsMissingFoldersAndNumbers() {
        QFETCH(QStringList, existing);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString folder = root.path() + u"/a/b"_s; // two levels missing
        test::touchAll(folder, existing);
        // Where there is nothing to put in, a and b are removed in case touchAll made them, so
        // that the capture has both levels to create.
        if (existing.isEmpty())
            QVERIFY(QDir(root.path() + u"/a"_s).removeRecursively());
        test::FakeScreenCapturer source;
        CaptureService service(source);
        AppSettings s = settingsIn(folder);
        s.filenamePrefix = prefix;
        const auto r = resultOf(service.capture(s));
        QVERIFY(r.ok());
        QCOMPARE(r.value(), folder + u'/' + expected);
        QVERIFY(QFileInfo(r.value()).isFile());
    }

    void subfolderIsTheTarget() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        CaptureService service(source);
        AppSettings s = settingsIn(root.path());
        // The subfolder does not exist yet: it is made below the save folder and has a numbering
        // of its own.
        s.subfolder = u"회의"_s;
        const auto r = resultOf(service.capture(s));
        QVERIFY(r.ok());
        QCOMPARE(r.value(), root.path() + u"/회의/capture-0001.png"_s);
    }

    // 0002 is there, so the first capture tries 0003 and finds it taken at the last moment. It
    // moves on to 0004, and the next capture gets 0005. The rival's file keeps its content.
    void fileAppearingAfterTheNumberingIsSkipped() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        CaptureService service(source);
        test::touchAll(root.path(), {u"capture-0002.png"_s});
        // The writer runs after the number has been chosen. Making the rival file here puts it
        // into the one gap that a listing of the folder cannot cover.
        service.setFileWriter([&](const QString& path, const QByteArray& bytes) {
            if (path.endsWith(u"capture-0003.png"_s)) // another writer gets there first
                test::writeFile(path, "other writer");
            return FileWriting::writeNewFile(path, bytes);
        });
        for (const QString& expected : {u"capture-0004.png"_s, u"capture-0005.png"_s}) {
            const auto r = resultOf(service.capture(settingsIn(root.path())));
            QVERIFY(r.ok());
            QCOMPARE(QFileInfo(r.value()).fileName(), expected);
        }
        QCOMPARE(test::readFile(root.path() + u"/capture-0003.png"_s), QByteArray("other writer"));
    }

    // What changes in the folder between two captures, by another program or the user; the second
    // capture is numbered as a fresh listing would number it, and the folder is listed again only
    // where its notices cannot be trusted.
    void numberingFollowsTheFolder_data() {
        // change runs between two captures, expected names the second one, and listings counts the
        // folder listings of both together. With 1 the second capture relied on the notices of
        // change; with 2 it had to look again.
        QTest::addColumn<FolderChange>("change");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("listings");
        const auto touch = [](const QString& folder, const QString& name) {
            test::writeFile(folder + u'/' + name, "x");
        };
        QTest::newRow("nothing") << FolderChange([](const QString&, const QString&) {})
                                 << u"capture-0005.png"_s << 1;
        // touch is captured by copy, because the function runs after this slot has returned and a
        // reference would point at a local that is gone.
        QTest::newRow("a higher number added")
            << FolderChange([=](const QString&, const QString& f) { touch(f, u"capture-0100.png"_s); })
            << u"capture-0101.png"_s << 1;
        QTest::newRow("another prefix added")
            << FolderChange([=](const QString&, const QString& f) { touch(f, u"shot-0500.png"_s); })
            << u"capture-0005.png"_s << 1;
        // With 0004 gone the highest number is 3, so 0004 is given again. The number follows the
        // folder and is not a running counter.
        QTest::newRow("the last capture trashed") << FolderChange([](const QString&, const QString& f) {
            QFile::remove(f + u"/capture-0004.png"_s);
        }) << u"capture-0004.png"_s << 1;
        // The file is made outside and renamed into the folder. That gives a notice of a move and
        // not of a creation, and both have to count.
        QTest::newRow("a name moved in") << FolderChange([=](const QString& root, const QString& f) {
            touch(root, u"capture-0050.png"_s);
            QFile::rename(root + u"/capture-0050.png"_s, f + u"/capture-0050.png"_s);
        }) << u"capture-0051.png"_s << 1;
        QTest::newRow("the last one moved out") << FolderChange([](const QString& root, const QString& f) {
            QFile::rename(f + u"/capture-0004.png"_s, root + u"/capture-0004.png"_s);
        }) << u"capture-0004.png"_s << 1;
        // inotify watches the directory itself and not its path. After the removal the same path
        // leads to a new directory that the old watch knows nothing of, so a second listing is
        // needed.
        QTest::newRow("the folder made anew") << FolderChange([=](const QString&, const QString& f) {
            QDir(f).removeRecursively();
            QDir().mkpath(f);
            touch(f, u"capture-0007.png"_s);
        }) << u"capture-0008.png"_s << 2;
        // The old directory lives on under another name and its watch with it. Notices from there
        // say nothing about the new folder at the old path.
        QTest::newRow("the folder moved, another in its place")
            << FolderChange([=](const QString& root, const QString& f) {
                   QDir().rename(f, root + u"/older"_s);
                   QDir().mkpath(f);
                   touch(f, u"capture-0009.png"_s);
               })
            << u"capture-0010.png"_s << 2;
        // Renaming the parent gives no notice on the folder itself. The change shows only when the
        // path is checked against the directory being watched.
        QTest::newRow("its parent moved, another in its place")
            << FolderChange([=](const QString& root, const QString& f) {
                   QDir().rename(root + u"/책"_s, root + u"/옛 책"_s);
                   QDir().mkpath(f);
                   touch(f, u"capture-0002.png"_s);
               })
            << u"capture-0003.png"_s << 2;
        QTest::newRow("more changes than the notices hold") << FolderChange([=](const QString&,
                                                                                const QString& f) {
            // The length of the kernel's queue is a system setting, so it is read here, with 16384
            // if that fails. The loop makes queue + 1 files, each worth at least one notice, which
            // is one more than fits.
            QFile limit(u"/proc/sys/fs/inotify/max_queued_events"_s);
            const int queue = limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().toInt() : 16384;
            for (int i = 0; i <= queue; ++i)
                QFile(f + u"/note-%1.txt"_s.arg(i)).open(QIODevice::WriteOnly);
            // Made last, when the queue is already full, so the file's own notice is lost and a
            // fresh listing has to find it.
            touch(f, u"capture-0200.png"_s);
        }) << u"capture-0201.png"_s << 2;
    }

    void numberingFollowsTheFolder() {
        QFETCH(FolderChange, change);
        QFETCH(QString, expected);
        QFETCH(int, listings);
        QTemporaryDir root;
        const QString folder = root.filePath(u"책/1권"_s);
        QVERIFY(QDir().mkpath(folder));
        // Numbers 1 to 3 are taken, so the first capture is 0004 and the changes in the table
        // start from there.
        test::touchAll(folder, {u"capture-0001.png"_s, u"capture-0002.png"_s, u"capture-0003.png"_s});
        test::FakeScreenCapturer source;
        CaptureService service(source);
        // Raised while the service works on a capture and read after its future has finished, so
        // the two do not overlap.
        int listed = 0;
        service.setDirectoryLister([&listed](const QString& f) -> std::optional<QStringList> {
            ++listed;
            return QDir(f).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        });
        const auto first = resultOf(service.capture(settingsIn(folder)));
        QVERIFY(first.ok());
        QCOMPARE(QFileInfo(first.value()).fileName(), u"capture-0004.png"_s);
        change(root.path(), folder);
        const auto second = resultOf(service.capture(settingsIn(folder)));
        // The message may be evaluated even when the check passes, and error() is meant for failed
        // results, so the success case gets an empty text.
        QVERIFY2(second.ok(), qPrintable(second.ok() ? QString() : second.error().errorDescription()));
        QCOMPARE(QFileInfo(second.value()).fileName(), expected);
        // The second file has to lie at the path that was asked for, and not in the directory that
        // was moved away and may still be watched.
        QCOMPARE(QFileInfo(second.value()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QCOMPARE(listed, listings);
    }

    void unlistableFolderStillNeverOverwrites() {
        QTemporaryDir root;
        test::touchAll(root.path(), {u"capture-0001.png"_s, u"capture-0002.png"_s});
        test::FakeScreenCapturer source;
        CaptureService service(source);
        // An empty optional means that the folder could not be listed, unlike an empty list. The
        // service then starts at 0001, finds 0001 and 0002 taken when it writes, and succeeds with
        // the third name.
        service.setDirectoryLister([](const QString&) { return std::optional<QStringList>(); });
        const auto r = resultOf(service.capture(settingsIn(root.path())));
        QVERIFY(r.ok());
        QCOMPARE(QFileInfo(r.value()).fileName(), u"capture-0003.png"_s);
        QCOMPARE(test::readFile(root.path() + u"/capture-0001.png"_s), QByteArray("x"));
    }

    // The lister claims that the folder is empty while as many names as there are attempts are
    // taken, from 0001 on. Each attempt meets an existing file, and the service reports a failure
    // rather than search on without end. One more attempt would have found a free name, so the
    // bound is checked exactly.
    void givesUpAfterAThousandTakenNames() {
        QTemporaryDir root;
        QStringList taken;
        for (int i = 1; i <= CaptureService::maxWriteAttempts; ++i)
            taken.append(u"capture-%1.png"_s.arg(i, 4, 10, QChar(u'0')));
        test::touchAll(root.path(), taken);
        test::FakeScreenCapturer source;
        CaptureService service(source);
        service.setDirectoryLister([](const QString&) { return std::optional<QStringList>(QStringList()); });
        const auto r = resultOf(service.capture(settingsIn(root.path())));
        QCOMPARE(r.error(), CaptureError::writeFailed(u"사용할 수 있는 파일 이름을 찾지 못했습니다."_s));
        QCOMPARE(test::entriesOf(root.path()).size(), qsizetype(CaptureService::maxWriteAttempts));
    }

    // The resolution is 72 dots per inch times the scale, so a capture at scale 2 carries 144 and
    // is shown at the size it had on the screen.
    void formatAndResolution_data() {
        QTest::addColumn<ImageFormat>("format");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("dpi");
        QTest::newRow("JPEG at scale 2") << ImageFormat::jpeg << 2.0 << u"capture-0001.jpg"_s << 144;
        QTest::newRow("PNG at scale 1") << ImageFormat::png << 1.0 << u"capture-0001.png"_s << 72;
        QTest::newRow("PNG at scale 2") << ImageFormat::png << 2.0 << u"capture-0001.png"_s << 144;
    }

    void formatAndResolution() {
        QFETCH(ImageFormat, format);
        QFETCH(double, scale);
        QFETCH(QString, name);
        QFETCH(int, dpi);
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        const QImage pixels = test::screenLikeImage(40, 30);
        source.answer(test::FakeScreenCapturer::image(pixels, scale));
        CaptureService service(source);
        AppSettings s = settingsIn(root.path());
        s.imageFormat = format;
        const auto r = resultOf(service.capture(s));
        QVERIFY(r.ok());
        QCOMPARE(QFileInfo(r.value()).fileName(), name);
        QImageReader reader(r.value());
        const QImage back = reader.read();
        QCOMPARE(back.size(), pixels.size()); // not scaled
        // Image files keep whole dots per metre. 72 dpi is stored as 2835, which times 0.0254
        // gives 72.009, so the value is rounded before the comparison.
        QCOMPARE(std::lround(back.dotsPerMeterX() * 0.0254), long(dpi));
        // JPEG loses detail, so the pixels are compared for PNG alone. The conversion is needed
        // because two QImages of different formats are not equal even with the same colours.
        if (format == ImageFormat::png)
            QCOMPARE(back.convertToFormat(QImage::Format_RGB32), pixels);
    }

    void sourceFailures_data() {
        QTest::addColumn<test::FakeScreenCapturer::Answer>("answer");
        QTest::addColumn<CaptureError>("expected");
        using F = test::FakeScreenCapturer;
        QTest::newRow("permission") << F::error(CaptureError::permissionDenied())
                                    << CaptureError::permissionDenied();
        QTest::newRow("display gone")
            << F::error(CaptureError::displayNotFound()) << CaptureError::displayNotFound();
        QTest::newRow("out of bounds")
            << F::error(CaptureError::regionOutOfBounds()) << CaptureError::regionOutOfBounds();
        // An error that is not a CaptureError is wrapped as captureFailed and keeps its text as
        // the detail.
        QTest::newRow("source's own error")
            << F::foreignError("X 서버 연결 끊김") << CaptureError::captureFailed(u"X 서버 연결 끊김"_s);
        // A cancelled grab brings no result at all. The service has to turn that into an error of
        // its own, or the caller's future would end empty and resultOf would stop the run.
        QTest::newRow("cancelled") << F::cancelled()
                                   << CaptureError::captureFailed(u"화면 캡처가 취소되었습니다."_s);
    }

    void sourceFailures() {
        QFETCH(test::FakeScreenCapturer::Answer, answer);
        QFETCH(CaptureError, expected);
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        source.answer(answer);
        CaptureService service(source);
        // The answer is set once and serves both calls, so saving and grabbing without saving
        // report the same error for the same cause.
        QCOMPARE(resultOf(service.capture(settingsIn(root.path()))).error(), expected);
        QCOMPARE(resultOf(service.captureImage(settingsIn(root.path()))).error(), expected);
        QCOMPARE(test::entriesOf(root.path()), QStringList()); // nothing written
    }

    void foreignErrorText() {
        QCOMPARE(CaptureError::captureFailed(u"D"_s).errorDescription(), u"화면을 캡처하지 못했습니다: D"_s);
    }

    // captureImage returns the grabbed pixels and their scale unchanged. The save folder is
    // missing and stays missing, because this way does not need it.
    void captureImageWritesNothing() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        source.answer(test::FakeScreenCapturer::image(test::screenLikeImage(6, 5), 2));
        CaptureService service(source);
        AppSettings s = settingsIn(root.path() + u"/missing"_s);
        s.fullScreenDisplay = u"D1"_s;
        const auto r = resultOf(service.captureImage(s));
        QVERIFY(r.ok());
        QCOMPARE(r.value().image, test::screenLikeImage(6, 5));
        QCOMPARE(r.value().scale, 2.0);
        QVERIFY(!QFileInfo::exists(root.path() + u"/missing"_s));
        QCOMPARE(source.targets(), QList<CaptureTarget>{FullScreenTarget{u"D1"_s}});
    }

    void requestsInFlightGetDifferentNumbers() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        // A holding source keeps its answers back until release is called, so both requests are
        // under way before either image arrives.
        source.setHolding(true);
        CaptureService service(source);
        const AppSettings s = settingsIn(root.path());
        auto first = service.capture(s);
        auto second = service.capture(s);
        // With both grabs pending nothing has been written yet. Numbers chosen at the press would
        // both be 0001, so the choice has to take the other request into account.
        QTRY_COMPARE(source.waiting(), 2); // both wait for the screen at once
        source.release();
        source.release();
        const auto a = resultOf(first), b = resultOf(second);
        QVERIFY(a.ok() && b.ok());
        QVERIFY(a.value() != b.value());
        QCOMPARE(test::entriesOf(root.path()), (QStringList{u"capture-0001.png"_s, u"capture-0002.png"_s}));
    }

    // A burst of presses while the screen source is slow keeps at most a few frames in memory: the
    // other presses wait for a slot, and none is lost.
    void backlogIsBounded() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        source.setHolding(true);
        CaptureService service(source);
        QList<QFuture<CaptureService::FileResult>> futures;
        for (int i = 0; i < 12; ++i)
            futures.append(service.capture(settingsIn(root.path())));
        QTRY_COMPARE(source.waiting(), CaptureService::maxInFlight);
        // The pause gives a request past the bound time to show itself; checked at once, the count
        // could pass too early.
        QTest::qWait(50);
        QCOMPARE(source.targets().size(), CaptureService::maxInFlight); // the rest were not taken yet
        // Releases one grab at a time until all twelve have been asked for and answered. An answer
        // frees a slot for the next press, and the number waiting must not pass the bound on the
        // way.
        while (source.targets().size() < 12 || source.waiting() > 0) {
            if (source.waiting() > 0)
                source.release();
            QVERIFY(source.waiting() <= CaptureService::maxInFlight);
            QCoreApplication::processEvents();
        }
        // A set drops duplicates, so twelve entries mean that no path was given twice.
        QSet<QString> paths;
        for (auto& f : futures)
            paths.insert(resultOf(f).value());
        QCOMPARE(paths.size(), 12);
        QCOMPARE(test::entriesOf(root.path()).size(), 12);
    }

    // On a slow disk (a USB stick's fsync takes up to a second) at a reader's pace, every press still
    // gets the screen of its own moment: the grab never waits for the saving of the press before.
    void aSlowDiskNeverDecidesTheScreen() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        const QList<QRgb> pages{0xffff0000, 0xff0000ff, 0xff00ff00, 0xff000000, 0xffffff00, 0xff00ffff};
        // Atomic because the source's answer may read the page on the service's thread while this
        // thread changes it.
        std::atomic<int> shown = 0; // the page on the screen right now
        source.answer([&](QPromise<CaptureOutcome>& p) {
            QImage screen(32, 24, QImage::Format_RGB32);
            screen.fill(pages[shown.load()]);
            p.addResult(CaptureOutcome(CapturedImage{screen, 1}));
        });
        CaptureService service(source);
        service.setFileWriter([](const QString& path, const QByteArray& bytes) {
            // A save takes 300 ms and a page 30 ms or a little more, so all six pages go by while
            // the first files are still being written. A grab that waited for a save would show a
            // later page.
            QThread::msleep(300); // the disk's sync
            return FileWriting::writeNewFile(path, bytes);
        });
        QList<QFuture<CaptureService::FileResult>> presses;
        for (int page = 0; page < pages.size(); ++page) {
            shown = page;
            presses.append(service.capture(settingsIn(root.path())));
            // The page may change only after its grab was taken, otherwise a correct service could
            // fail here.
            QTRY_COMPARE(source.targets().size(), page + 1); // taken now, not after the last save
            QTest::qWait(30);                                // the reader turns the page
        }
        // The file number and the colour must both match the press: page 0 is red in capture-0001,
        // page 1 blue in capture-0002. A swap in the saving queue would show here.
        for (int page = 0; page < pages.size(); ++page) {
            const auto r = resultOf(presses[page]);
            QVERIFY(r.ok());
            QCOMPARE(QFileInfo(r.value()).fileName(), u"capture-%1.png"_s.arg(page + 1, 4, 10, QChar(u'0')));
            QCOMPARE(QImage(r.value()).pixel(5, 5), pages[page]);
        }
    }

    // What the saving holds behind the presses is bounded: a press past the bound is refused with a
    // reason of its own and takes nothing; every press accepted before it is written, none dropped.
    void aFullSavingBacklogRefusesThePress() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        // Noise hardly compresses, so the encoded files stay large and the backlog fills after a
        // few presses.
        source.answer(test::FakeScreenCapturer::image(test::noiseImage(64, 64, 1)));
        CaptureService service(source);
        // 64 × 64 pixels of 4 bytes are 16384 bytes, so the bound of 49152 is worth three raw
        // frames.
        service.setMaxBacklogBytes(3 * 64 * 64 * 4);
        // Starts without permits, so the first write blocks until the test releases some, and the
        // files behind it pile up.
        QSemaphore disk;
        service.setFileWriter([&disk](const QString& path, const QByteArray& bytes) {
            disk.acquire(); // the disk answers only when the test lets it
            return FileWriting::writeNewFile(path, bytes);
        });
        QList<QFuture<CaptureService::FileResult>> accepted;
        std::optional<CaptureService::FileResult> refused;
        // The 50 is a stop for the case that no press is refused; the check after the loop then
        // fails and the test does not run on for ever.
        for (int press = 0; press < 50 && !refused; ++press) {
            auto f = service.capture(settingsIn(root.path()));
            // A press either ends at once or makes the source see one more target. Waiting for
            // whichever comes first avoids a guess at the time needed.
            QTRY_VERIFY(f.isFinished() || source.targets().size() == accepted.size() + 1);
            QTest::qWait(20); // encoded and queued for the disk
            // With the disk held no file can be completed, so a press that has finished with an
            // error at this point is the refusal looked for.
            if (f.isFinished() && !f.result().ok())
                refused = f.result();
            else
                accepted.append(f);
        }
        QVERIFY(refused);
        QCOMPARE(refused->error(), CaptureError::savingBehind());
        QCOMPARE(source.targets().size(), accepted.size()); // the refused press took no screen
        // The bound must leave room for some presses; refusing after the first would meet the
        // other checks as well.
        QVERIFY(accepted.size() >= 2);
        // One permit for each accepted file lets exactly these writes through. The press at the
        // end needs a permit of its own, or its future would not finish.
        disk.release(int(accepted.size()));
        for (auto& f : accepted)
            QVERIFY(resultOf(f).ok());
        QCOMPARE(test::entriesOf(root.path()).size(), accepted.size());
        // With the disk caught up, the next press is taken again.
        disk.release(1);
        QVERIFY(resultOf(service.capture(settingsIn(root.path()))).ok());
    }

    // Closing the service while files wait for the disk still writes every one of them.
    void closingSavesWhatWasTaken() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        QList<QFuture<CaptureService::FileResult>> presses;
        {
            // The inner scope destroys the service while files are still queued. The futures are
            // kept outside it, so their results can be read afterwards.
            CaptureService service(source);
            service.setFileWriter([](const QString& path, const QByteArray& bytes) {
                QThread::msleep(50);
                return FileWriting::writeNewFile(path, bytes);
            });
            for (int i = 0; i < 5; ++i)
                presses.append(service.capture(settingsIn(root.path())));
            // What is promised covers the screens already taken, so the scope may not end before
            // the fifth grab.
            QTRY_COMPARE(source.targets().size(), 5);
            QTest::qWait(20);
        }
        for (auto& f : presses)
            QVERIFY(resultOf(f).ok());
        QCOMPARE(test::entriesOf(root.path()).size(), 5);
    }

    // Where the system gives no thread for the service, a press fails at once and says why.
    void noThreadToBeHad() {
        QTemporaryDir root;
        // Qt's flags have one hex digit each for owner, user, group and other, so 0x7777 lets
        // anyone read, write and enter the folder. An unsaved capture then cannot be put down to
        // its permissions.
        QVERIFY(QFile::setPermissions(root.path(), QFileDevice::Permissions(0x7777)));
        // The function's return value comes back as the code: 0 if the press failed with the right
        // reason and 3 if it did not. A code of -1 stands for a press that did not end.
        const int code = test::runWithoutThreads([&] {
            test::FakeScreenCapturer source;
            CaptureService service(source);
            auto f = service.capture(settingsIn(root.path()));
            f.waitForFinished();
            // The error has to be captureFailed and its detail has to contain the Korean word for
            // thread, so the user learns the cause and not just that the capture failed.
            const bool told = !f.result().ok() &&
                              f.result().error().kind() == CaptureError::Kind::captureFailed &&
                              f.result().error().detail().contains(u"스레드"_s);
            return told ? 0 : 3;
        });
        QVERIFY2(code != -1, "the press waited for a thread that never came");
        QCOMPARE(code, 0);
        QCOMPARE(test::entriesOf(root.path()), QStringList());
    }

    // Unlike in backlogIsBounded the source holds nothing back, so twenty requests run through
    // grabbing, encoding and numbering as fast as they can and still must not share a path.
    void manyRequestsAtOnce() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        CaptureService service(source);
        QList<QFuture<CaptureService::FileResult>> futures;
        for (int i = 0; i < 20; ++i)
            futures.append(service.capture(settingsIn(root.path())));
        QSet<QString> paths;
        for (auto& f : futures)
            paths.insert(resultOf(f).value());
        QCOMPARE(paths.size(), 20);
    }

    void resultArrivesOnTheAskingThread() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        CaptureService service(source);
        QThread* seen = nullptr;
        bool done = false;
        // With this as context the continuation runs on the thread this object lives in, delivered
        // through its event loop.
        service.capture(settingsIn(root.path())).then(this, [&](const CaptureService::FileResult&) {
            seen = QThread::currentThread();
            done = true;
        });
        // QTRY_VERIFY runs the event loop while it waits. A blocking wait would keep the
        // continuation from running and done would stay false.
        QTRY_VERIFY(done);
        QCOMPARE(seen, QThread::currentThread());
    }

    void failedWriteLeavesNoPartialFile() {
        QTemporaryDir root;
        test::FakeScreenCapturer source;
        source.answer(test::FakeScreenCapturer::image(test::screenLikeImage(400, 300)));
        CaptureService service(source);
        // The result type is given a placeholder error because the variable has to outlive the
        // block below, which overwrites it.
        CaptureService::FileResult r = CaptureError::regionNotSet();
        {
            // 512 bytes are far less than a 400 × 300 picture needs, so the write breaks off
            // partway. The block ends before the checks, which brings the usual limit back.
            const FileSizeLimit limit(512);
            r = resultOf(service.capture(settingsIn(root.path())));
        }
        QVERIFY(!r.ok());
        QCOMPARE(r.error().kind(), CaptureError::Kind::writeFailed);
        QVERIFY(r.error().errorDescription().startsWith(u"캡처 파일을 저장하지 못했습니다: "_s));
        QCOMPARE(test::entriesOf(root.path()), QStringList()); // no truncated capture-0001.png
    }

    // These texts are shown to the user and are fixed word for word, so a change of wording has to
    // be made here too. A path or a reason follows the sentence after a colon.
    void errorTexts_data() {
        QTest::addColumn<CaptureError>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("cannotCreateDirectory")
            << CaptureError::cannotCreateDirectory(u"/tmp/a"_s) << u"저장 폴더를 만들 수 없습니다: /tmp/a"_s;
        QTest::newRow("writeFailed") << CaptureError::writeFailed(u"이미지를 인코딩하지 못했습니다."_s)
                                     << u"캡처 파일을 저장하지 못했습니다: 이미지를 인코딩하지 못했습니다."_s;
        QTest::newRow("captureFailed")
            << CaptureError::captureFailed(u"x"_s) << u"화면을 캡처하지 못했습니다: x"_s;
        QTest::newRow("regionNotSet")
            << CaptureError::regionNotSet() << u"캡처할 영역이 아직 지정되지 않았습니다."_s;
        QTest::newRow("permissionDenied")
            << CaptureError::permissionDenied()
            << u"화면 캡처 권한이 필요합니다. 데스크톱 설정에서 Glintfold를 허용해 주세요."_s;
        QTest::newRow("invalidFolderName") << CaptureError::invalidFolderName()
                                           << u"폴더 이름으로 쓸 수 없습니다. 다른 이름을 입력해 주세요."_s;
        QTest::newRow("displayNotFound")
            << CaptureError::displayNotFound()
            << u"영역을 지정했던 디스플레이를 찾을 수 없습니다. 영역을 다시 지정해 주세요."_s;
        QTest::newRow("regionOutOfBounds")
            << CaptureError::regionOutOfBounds()
            << u"지정한 영역이 화면을 벗어났습니다. 영역을 다시 지정해 주세요."_s;
        QTest::newRow("savingBehind")
            << CaptureError::savingBehind()
            << u"앞의 캡처들을 아직 저장하고 있어 이번에는 캡처하지 않았습니다. 저장 폴더의 "
               u"장치가 느립니다. 잠시 뒤에 다시 눌러 주세요."_s;
    }

    void errorTexts() {
        QFETCH(CaptureError, error);
        QFETCH(QString, text);
        QCOMPARE(error.errorDescription(), text);
    }

    void writeNewFileFailures() {
        QTemporaryDir root;
        const QString path = root.path() + u"/big.png"_s;
        {
            // Of 5000 bytes 100 are allowed. The error must not claim that the name is taken,
            // because that is the case in which a capture moves on to the next number.
            const FileSizeLimit limit(100);
            // writeNewFile returns the failure if there is one and nothing on success, so a set
            // value here means that the write failed.
            const auto failure = FileWriting::writeNewFile(path, QByteArray(5000, 'x'));
            QVERIFY(failure);
            QVERIFY(!failure->alreadyExists());
        }
        QVERIFY(!QFileInfo::exists(path));
        const auto missing = FileWriting::writeNewFile(root.path() + u"/no/such/dir.png"_s, "x");
        QVERIFY(missing);
        QCOMPARE(missing->description(), u"파일이나 폴더가 없습니다."_s);
    }

    // A capture appears under its name only whole: a writer killed after writing and before the
    // name is given leaves nothing under it, and at most a hidden temporary of its own (or, where the
    // name is claimed first, an empty file) that the next clean-up removes. Every way writeNewFile
    // has, each as if the ones before it were not to be had. A taken name is never written over.
    void newFilesAppearWhole_data() {
        QTest::addColumn<FileWriting::NewFileWay>("way");
        using W = FileWriting::NewFileWay;
        QTest::newRow("unnamed file (O_TMPFILE)") << W::unnamedFile;
        QTest::newRow("hidden temporary, linked") << W::hardLink;
        QTest::newRow("hidden temporary, renamed without replacing") << W::renameNoReplace;
        QTest::newRow("hidden temporary over a claimed name") << W::claimedName;
    }

    void newFilesAppearWhole() {
        QFETCH(FileWriting::NewFileWay, way);
        FileWriting::setFirstNewFileWay(way);
        // The first way is a setting of the whole process. The guard puts the usual one back
        // however the slot ends, since a failing check returns early and the later tests would go
        // on with the wrong way.
        const auto restore =
            qScopeGuard([] { FileWriting::setFirstNewFileWay(FileWriting::NewFileWay::unnamedFile); });
        const bool unnamed = way == FileWriting::NewFileWay::unnamedFile;
        QTemporaryDir root;
        const QString path = root.filePath(u"capture-0007.png"_s);
        const QByteArray bytes(300000, 'p');
        // A child process is killed in earnest, so no destructor and no error path can tidy up
        // after it. It inherits the chosen way through the fork, and the callback runs after the
        // bytes are written and before the file has its name.
        const pid_t child = ::fork();
        if (child == 0) { // killed between the writing and the linking
            (void)FileWriting::writeNewFile(path, bytes, [] { ::raise(SIGKILL); });
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // If the callback were not called, the child would leave through _exit and not by a
        // signal, and this check would fail.
        QVERIFY(WIFSIGNALED(status));
        QVERIFY(!QFileInfo::exists(path));
        // An unnamed file is released by the kernel together with its process. The other ways
        // leave one hidden temporary, named after the capture.
        QStringList left = test::entriesOf(root.path());
        if (unnamed)
            QCOMPARE(left, QStringList()); // nothing at all
        else
            QVERIFY(left.size() == 1 && left.first().startsWith(u".capture-0007.png."_s));
        // No process holds the temporary any more, so the clean-up removes it. For the unnamed
        // file there is nothing to do, and the folder is empty in either case.
        FileWriting::removeStaleTemporaries(root.path(), &FileWriting::isNewFileTemporary);
        QCOMPARE(test::entriesOf(root.path()), QStringList());

        // Seen by another reader only complete; the name then never written over.
        std::optional<qint64> seenWhileWriting;
        // -1 means that the name did not exist when the bytes had been written. If the callback
        // did not run, the value would stay empty, which differs from -1 in the comparison below.
        QVERIFY(!FileWriting::writeNewFile(
            path, bytes, [&] { seenWhileWriting = QFileInfo::exists(path) ? QFileInfo(path).size() : -1; }));
        QCOMPARE(seenWhileWriting, std::optional<qint64>(-1));
        QCOMPARE(test::readFile(path), bytes);
        // The second write meets a complete file. It has to report the name as taken, leave the
        // content as it was and clear away its own temporary.
        const auto taken = FileWriting::writeNewFile(path, "other");
        QVERIFY(taken && taken->alreadyExists());
        QCOMPARE(test::readFile(path), bytes);
        QCOMPARE(test::entriesOf(root.path()), QStringList{u"capture-0007.png"_s});
    }

    // A USB stick or SD card (exFAT) has neither unnamed files nor hard links, and its rename does not
    // take RENAME_NOREPLACE through FUSE: captures are still numbered, written whole and never over
    // another file, and the order file and settings are still replaced whole.
    void capturesOnAnExFatStick() {
        if (::geteuid() != 0)
            QSKIP("mounting a file system image needs root (CI runs as root)");
        const QString mkfs = QStandardPaths::findExecutable(u"mkfs.exfat"_s);
        const QString mount = QStandardPaths::findExecutable(u"mount.exfat-fuse"_s);
        QVERIFY2(!mkfs.isEmpty() && !mount.isEmpty(),
                 "exfatprogs and exfat-fuse are installed by install-deps.sh");
        QTemporaryDir root;
        const QString image = root.filePath(u"stick.img"_s), stick = root.filePath(u"stick"_s);
        QVERIFY(QDir().mkpath(stick));
        QFile img(image);
        // 64 << 20 bytes are 64 MiB. The file gets its size without being filled, and it is closed
        // before mkfs works on it.
        QVERIFY(img.open(QIODevice::WriteOnly) && img.resize(64 << 20));
        img.close();
        // What the command printed, or none when it failed.
        const auto run = [](const QString& program, const QStringList& args) -> std::optional<QString> {
            QProcess p;
            p.start(program, args);
            // A timeout, a crash and a nonzero exit code all give no value. A command that
            // succeeds and prints nothing gives an empty string, which still counts as success in
            // the checks below.
            if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                return std::nullopt;
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        QVERIFY(run(mkfs, {image}));
        // losetup picks a free loop device, ties the image to it and prints the device's name,
        // which the mount and the clean-up both need.
        const QString loop = run(u"losetup"_s, {u"-f"_s, u"--show"_s, image}).value_or(QString());
        QVERIFY2(!loop.isEmpty(), "no loop device");
        // The folder has to be unmounted before the loop device can be let go. The guard is made
        // after root and therefore runs before root is deleted, also when the mount or a later
        // check fails.
        const auto detach = qScopeGuard([&] {
            run(u"umount"_s, {stick});
            run(u"losetup"_s, {u"-d"_s, loop});
        });
        QVERIFY(run(mount, {loop, stick}));

        test::FakeScreenCapturer source;
        source.answer(test::FakeScreenCapturer::image(test::screenLikeImage(200, 100)));
        {
            // The block closes the service before the folder is unmounted; a descriptor it still
            // held there would keep the file system busy.
            CaptureService service(source);
            // FUSE may serve another machine's files, which give no notice here: every capture lists.
            int listed = 0;
            service.setDirectoryLister([&listed](const QString& f) -> std::optional<QStringList> {
                ++listed;
                return QDir(f).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            });
            // A file with the number 2 already lies on the stick, so the captures become 3 and 4.
            // Its content tells later whether anything wrote over it.
            test::writeFile(stick + u"/capture-0002.png"_s, "kept");
            for (const QString& expected : {u"capture-0003.png"_s, u"capture-0004.png"_s}) {
                const auto r = resultOf(service.capture(settingsIn(stick)));
                QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().errorDescription()));
                QCOMPARE(QFileInfo(r.value()).fileName(), expected);
                QCOMPARE(QImage(r.value()).size(), QSize(200, 100));
            }
            QCOMPARE(listed, 2);
        }
        QCOMPARE(test::readFile(stick + u"/capture-0002.png"_s), QByteArray("kept"));
        // Tried directly, without a service that would pass over the taken name: the write has to
        // refuse on this file system as well.
        const auto taken = FileWriting::writeNewFile(stick + u"/capture-0002.png"_s, "other");
        QVERIFY(taken && taken->alreadyExists());
        QCOMPARE(test::readFile(stick + u"/capture-0002.png"_s), QByteArray("kept"));
        // The first call creates the file and the second replaces it, which is the harder case for
        // a file system with limited renaming. Both return no error.
        QVERIFY(!FileWriting::replaceFile(stick + u"/.glintfold-order.json"_s, "[1]"));
        QVERIFY(!FileWriting::replaceFile(stick + u"/.glintfold-order.json"_s, "[2]"));
        QCOMPARE(test::readFile(stick + u"/.glintfold-order.json"_s), QByteArray("[2]"));
        // The full listing shows that neither the captures nor the two replacements left a
        // temporary on the stick.
        QCOMPARE(test::entriesOf(stick), (QStringList{u".glintfold-order.json"_s, u"capture-0002.png"_s,
                                                      u"capture-0003.png"_s, u"capture-0004.png"_s}));
    }
};

// The core application gives this thread an event loop, which the continuation in
// resultArrivesOnTheAskingThread and the QTRY checks depend on.
QTEST_GUILESS_MAIN(TestCaptureService)
#include "tst_CaptureService.moc"
