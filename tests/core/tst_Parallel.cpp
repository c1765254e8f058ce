/*
 * Checks how Parallel::forEach shares out items, first with threads available and then with none.
 * The data-driven test counts the calls per item and compares the worker numbers seen with the
 * returned worker count. The other writes three PNGs, then runs a loop and a PDF export under
 * test::runWithoutThreads, whose result code tells which step failed.
 */
#include "ImageWriter.h"
#include "PDFExporter.h"
#include "Parallel.h"
#include "TestFiles.h"
#include "WithoutThreads.h"

#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <vector>

using namespace glintfold;
using namespace Qt::StringLiterals;

class TestParallel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyItemOnce_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("threads");
        QTest::newRow("nothing to do") << 0 << 4;
        QTest::newRow("one item, many threads") << 1 << 4;
        QTest::newRow("one thread") << 100 << 1;
        QTest::newRow("four threads") << 1000 << 4;
        QTest::newRow("more threads than items") << 3 << 16;
    }

    void everyItemOnce() {
        QFETCH(int, count);
        QFETCH(int, threads);
        std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
        // Starts at -1 so that with no items the later check reads -1 < 0 and holds.
        std::atomic<int> highestWorker = -1;
        const int workers = Parallel::forEach(count, threads, [&](qsizetype item, int worker) {
            ++calls[std::size_t(item)];
            int seen = highestWorker.load();
            // A failed exchange reloads seen with the current value, so the loop ends once this
            // worker's number is stored or a number at least as high is there.
            while (worker > seen && !highestWorker.compare_exchange_weak(seen, worker)) {
            }
        });
        for (const auto& c : calls)
            QCOMPARE(c.load(), 1);
        // With 3 items and 16 threads, at most 3 workers may be reported.
        QVERIFY(workers <= std::max(0, std::min(count, threads)));
        QVERIFY(highestWorker.load() < std::max(workers, 0));
        QCOMPARE(workers == 0, count == 0);
    }

    // Where the system gives no thread at all (a process limit, no address space for a stack), the
    // work is done on the calling thread: a PDF export finishes instead of waiting for good.
    void noThreadToBeHad() {
        QTemporaryDir dir;
        QStringList images;
        for (int i = 1; i <= 3; ++i) {
            images.append(dir.filePath(u"capture-%1.png"_s.arg(i)));
            test::writeFile(
                images.last(),
                ImageWriter::encode(test::screenLikeImage(60, 40), ImageFormat::png, 72, 0.9).value());
        }
        const QString pdf = dir.filePath(u"out.pdf"_s);
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
        const int code = test::runWithoutThreads([&] {
            std::atomic<int> done = 0;
            // One worker must have done all 20 items although 8 threads were asked for; 3 marks a
            // failure here, 4 one in the export.
            if (Parallel::forEach(20, 8, [&](qsizetype, int) { ++done; }) != 1 || done != 20)
                return 3;
            const auto r = PDFExporter::exportPdf(images, pdf, PDFPageMode::fitImage);
            return r.ok() && r.value().pageCount == 3 ? 0 : 4;
        });
        QVERIFY2(code != -1, "the child waited for a thread that never came");
        QCOMPARE(code, 0);
        QVERIFY(QFile::exists(pdf));
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_Parallel.moc"
