#include "BackgroundReader.h"
#include "TestFiles.h"

#include <QImage>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// Answers with the image's width as its text; `slow` makes each reading take until cancelled.
class CountingRecognizer final : public TextRecognizer {
public:
    CountingRecognizer(std::atomic<int>& calls, bool slow)
        : m_calls(calls)
        , m_slow(slow) {}

    std::optional<RecognizedPage> recognize(const QImage& image, const Progress& = {}) override {
        ++m_calls;
        while (m_slow && !m_cancelled)
            QThread::msleep(5);
        if (m_cancelled)
            return std::nullopt;
        return RecognizedPage{image.size(), {{u"w%1"_s.arg(image.width()), QRect(0, 0, 1, 1), 90}}};
    }
    void cancel() override { m_cancelled = true; }

private:
    std::atomic<int>& m_calls;
    bool m_slow;
    std::atomic<bool> m_cancelled = false;
};

QString capture(const QTemporaryDir& dir, int width) {
    const QString path = dir.filePath(u"capture-%1.png"_s.arg(width));
    QImage image(width, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.save(path);
    return path;
}

} // namespace

class TestBackgroundReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each file is read once; the index then answers for it; the thread goes when idle and comes
    // back for new work.
    void readsAheadOnce() {
        QTemporaryDir dir;
        const TextIndex index(dir.filePath(u"cache"_s));
        std::atomic<int> calls = 0, made = 0;
        BackgroundReader reader(
            index,
            [&] {
                ++made;
                return std::make_unique<CountingRecognizer>(calls, false);
            },
            200);
        QSignalSpy read(&reader, &BackgroundReader::read);
        const QStringList first{capture(dir, 10), capture(dir, 11), capture(dir, 12)};
        reader.enqueue(first);
        QTRY_COMPARE(read.size(), 3);
        QCOMPARE(calls, 3);
        for (const QString& path : first)
            QVERIFY(index.cached(path));
        QCOMPARE(index.cached(first[1])->text(), u"w11"_s);

        reader.enqueue(first); // already read, unchanged: not even hashed again
        QTRY_COMPARE(read.size(), 6);
        QCOMPARE(calls, 3);
        QTRY_VERIFY(!reader.isRunning()); // idle: the thread and its recogniser are gone
        QCOMPARE(reader.pending(), 0);

        reader.enqueue({capture(dir, 13)});
        QTRY_COMPARE(read.size(), 7);
        QCOMPARE(calls, 4);
        QCOMPARE(made, 2); // a new thread, a new recogniser
    }

    // Quitting does not wait for a page being read.
    void quittingCancels() {
        QTemporaryDir dir;
        std::atomic<int> calls = 0;
        auto reader = std::make_unique<BackgroundReader>(TextIndex(dir.filePath(u"cache"_s)), [&] {
            return std::make_unique<CountingRecognizer>(calls, true);
        });
        reader->enqueue({capture(dir, 20), capture(dir, 21)});
        QTRY_COMPARE(calls, 1);
        QElapsedTimer timer;
        timer.start();
        reader.reset();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(calls, 1);
    }

    // A reader that cannot stop in time (its thread starved of a core, or a page that does not hear
    // the cancel) does not hold up quitting: it is left to end by itself, touching nothing of the
    // reader that has gone.
    void quittingLeavesAReaderThatDoesNotStop() {
        QTemporaryDir dir;
        QSemaphore gate, entered;
        std::atomic<bool> finished = false;
        class Deaf final : public TextRecognizer {
        public:
            Deaf(QSemaphore& gate, QSemaphore& entered, std::atomic<bool>& finished)
                : m_gate(gate)
                , m_entered(entered)
                , m_finished(finished) {}
            ~Deaf() override { m_finished = true; }
            std::optional<RecognizedPage> recognize(const QImage& image, const Progress& = {}) override {
                m_entered.release();
                m_gate.acquire();
                return RecognizedPage{image.size(), {{u"late"_s, QRect(0, 0, 1, 1), 90}}};
            }

        private:
            QSemaphore& m_gate;
            QSemaphore& m_entered;
            std::atomic<bool>& m_finished;
        };
        const QString path = capture(dir, 50);
        auto reader = std::make_unique<BackgroundReader>(TextIndex(dir.filePath(u"cache"_s)), [&] {
            return std::make_unique<Deaf>(gate, entered, finished);
        });
        reader->enqueue({path, capture(dir, 51)});
        QVERIFY(entered.tryAcquire(1, 10000));
        reader.reset(); // returns with the page still being read
        QVERIFY(!finished);
        gate.release();
        QTRY_VERIFY(finished); // the thread read its page, saw it was to stop, and went
        QVERIFY(TextIndex(dir.filePath(u"cache"_s)).cached(path));
    }

    // Turned off: what waits is dropped, the page under way is finished.
    void clearDropsWhatWaits() {
        QTemporaryDir dir;
        const TextIndex index(dir.filePath(u"cache"_s));
        std::atomic<int> calls = 0;
        QSemaphore gate;
        class Gated final : public TextRecognizer {
        public:
            Gated(std::atomic<int>& calls, QSemaphore& gate)
                : m_calls(calls)
                , m_gate(gate) {}
            std::optional<RecognizedPage> recognize(const QImage& image, const Progress& = {}) override {
                ++m_calls;
                m_gate.acquire();
                return RecognizedPage{image.size(), {}};
            }

        private:
            std::atomic<int>& m_calls;
            QSemaphore& m_gate;
        };
        BackgroundReader reader(
            index, [&] { return std::make_unique<Gated>(calls, gate); }, 200);
        const QStringList paths{capture(dir, 40), capture(dir, 41), capture(dir, 42)};
        reader.enqueue(paths);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(reader.pending(), 3);
        reader.clear();
        QCOMPARE(reader.pending(), 1);
        gate.release(3);
        QTRY_COMPARE(reader.pending(), 0);
        QTRY_VERIFY(!reader.isRunning());
        QCOMPARE(calls, 1);
        QVERIFY(index.cached(paths[0]));
        QVERIFY(!index.cached(paths[2]));
    }

    // Without a recogniser (no models) the index still answers for what was read before.
    void withoutRecognizer() {
        QTemporaryDir dir;
        const TextIndex index(dir.filePath(u"cache"_s));
        std::atomic<int> calls = 0;
        const QString known = capture(dir, 30), unknown = capture(dir, 31);
        CountingRecognizer once(calls, false);
        QVERIFY(index.text(known, once));
        BackgroundReader reader(
            index, [] { return std::unique_ptr<TextRecognizer>(); }, 200);
        QSignalSpy read(&reader, &BackgroundReader::read);
        reader.enqueue({known, unknown});
        QTRY_COMPARE(reader.pending(), 0);
        QTRY_COMPARE(read.size(), 1);
        QCOMPARE(read.first().first().toString(), known);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundReader)
#include "tst_BackgroundReader.moc"
