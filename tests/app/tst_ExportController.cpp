/*
 * Exports the library to PDF through the model, with a fixture that supplies the folder, the
 * settings and a file dialog whose answer is set beforehand. exportPdf() asks the dialog, starts
 * the job and returns while isExporting() is still true; the tests then wait with QTRY_VERIFY,
 * which keeps the event loop running so the job can report back, and read the result from the
 * notice and the file. One test also measures that long jobs hold up neither the global thread
 * pool nor the main thread.
 */
#include "AppFixture.h"
#include "PDFTools.h"
#include "WidthReader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {
using Fixture = test::AppFixture;
using test::letters;
using test::writePicture;
} // namespace

// The PDF export of the library.
class TestExportController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportTheSelectionInLibraryOrder() {
        Fixture f;
        for (const char* name : {"c.png", "a.png", "b.png"})
            test::writeFile(
                f.folder() + u'/' + QLatin1String(name),
                ImageWriter::encode(test::screenLikeImage(40, 30), ImageFormat::png, 72, 0.9).value());
        test::writeFile(f.folder() + u"/broken.png"_s, "not an image");
        f.model->reload();
        // Three of the four files are selected and one of them is no picture, which leaves the two
        // pages and the one exclusion in the notice. c.png stays out because it is not selected.
        f.model->setSelection({u"b.png"_s, u"broken.png"_s, u"a.png"_s});
        const QString pdf = f.dir.path() + u"/out.pdf"_s;
        f.desktop.dialogs.nextAnswer = pdf;
        f.model->exportPdf();
        // The dialog opens in the library's folder. The suggested name carries a fixed time, so
        // the model cannot be using the real clock here.
        QCOMPARE(f.desktop.dialogs.asked.last(), u"pdf:"_s + f.folder() + u"|Glintfold-20261215-0931.pdf"_s);
        QVERIFY(f.model->isExporting());
        f.model->exportPdf(); // a second one while the first runs: no dialog
        QCOMPARE(f.desktop.dialogs.asked.size(), 1);
        QTRY_VERIFY(!f.model->isExporting());
        QCOMPARE(f.model->notice().text, u"2쪽짜리 PDF를 저장했습니다 (읽을 수 없는 1장 제외)"_s);
        QCOMPARE(f.model->notice().revealPath, pdf);
        QVERIFY(QFileInfo(pdf).size() > 0);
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
        // The width of a picture decides what WidthReader makes of it. One of the three yields no
        // text, and that is the page the searchable notice mentions.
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

    // Reading unread pages for a searchable export, and searching them, takes seconds: never on the
    // global pool, which Qt's software renderer fills our windows through (a job queued there
    // meanwhile runs at once), and the main thread ticks on.
    void longJobsLeaveTheGlobalPoolFree_data() {
        QTest::addColumn<bool>("search"); // else a searchable export
        QTest::newRow("a searchable export of unread pages") << false;
        QTest::newRow("a search over unread pages") << true;
    }

    void longJobsLeaveTheGlobalPoolFree() {
        QFETCH(bool, search);
        Fixture f([](AppSettings& s) { s.searchablePdf = true; });
        QTemporaryDir cache;
        // Three pages per core at 150 ms each: even with every core reading, the job takes about
        // 450 ms and is still running when the pool is tried.
        for (int i = 0; i < 3 * QThread::idealThreadCount(); ++i)
            writePicture(f.folder() + u"/%1.png"_s.arg(i, 3, 10, QChar(u'0')), 40);
        f.model->reload();
        // Each page takes a while to read, as a 4K page does.
        f.model->setTextReading({TextIndex(cache.path()),
                                 [] {
                                     struct Slow final : TextRecognizer {
                                         std::optional<RecognizedPage>
                                         recognize(const QImage& image, const Progress& = {}) override {
                                             QThread::msleep(150);
                                             return test::WidthReader().recognize(image);
                                         }
                                     };
                                     return std::make_unique<Slow>();
                                 },
                                 true});
        // True as long as the job of this row runs; searchProgress() has a value only during a
        // search.
        const auto busy = [&] {
            return search ? f.model->searchProgress().has_value() : f.model->isExporting();
        };
        if (search) {
            f.model->setSearchText(u"매출"_s);
        } else {
            f.desktop.dialogs.nextAnswer = f.dir.path() + u"/out.pdf"_s;
            f.model->exportPdf();
        }
        QVERIFY(busy());
        // Gives the job time to occupy its threads. Tried too early, the global pool would look
        // free in any case.
        QTest::qWait(100);
        // Atomic because a pool thread sets it while the main thread polls it.
        std::atomic<bool> ran = false;
        QElapsedTimer queued;
        queued.start();
        QThreadPool::globalInstance()->start([&ran] { ran = true; });
        // Ends on whichever comes first. If the job finished first the measurement proves nothing,
        // which the next check turns into a failure.
        QTRY_VERIFY_WITH_TIMEOUT(ran || !busy(), 5000);
        QVERIFY2(busy(), "the job ended before the global pool was tried: make the pages slower");
        // Less than the 150 ms of one page, so waiting behind even a single page would show.
        QVERIFY2(queued.elapsed() < 100,
                 qPrintable(u"a job on the global pool waited %1 ms"_s.arg(queued.elapsed())));
        // The main thread answers meanwhile: no gap between its timer's ticks near a page's time.
        QElapsedTimer tick;
        qint64 longest = 0;
        QTimer timer;
        // restart() returns the time since the last tick and starts anew, so `longest` ends up as
        // the widest gap between ticks that should come every 10 ms.
        connect(&timer, &QTimer::timeout, this, [&] { longest = std::max(longest, tick.restart()); });
        tick.start();
        timer.start(10);
        QTRY_VERIFY_WITH_TIMEOUT(!busy(), 60000);
        timer.stop();
        QVERIFY2(longest < 100, qPrintable(u"the main thread stalled %1 ms"_s.arg(longest)));
    }

    void exportNothing() {
        Fixture f;
        // An answer is ready, so only the empty library can be the reason that no dialog appears.
        f.desktop.dialogs.nextAnswer = f.dir.path() + u"/out.pdf"_s;
        f.model->exportPdf(); // empty library: no dialog
        QVERIFY(f.desktop.dialogs.asked.isEmpty());
        f.add(letters("A"));
        f.model->reload();
        // An empty answer is how the fake dialog reports a cancel; no export may start after it.
        f.desktop.dialogs.nextAnswer.reset(); // the user cancels
        f.model->exportPdf();
        QVERIFY(!f.model->isExporting());
    }
};

QTEST_MAIN(TestExportController)
#include "tst_ExportController.moc"
