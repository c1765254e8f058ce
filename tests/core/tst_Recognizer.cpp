// The real recogniser: on a slice of the real-source corpus (screens of installed translations and
// manual pages, tests/support/ocr_corpus.py), on a tall capture, and keeping Tesseract's messages
// out of the terminal.
#include "OcrCorpus.h"
#include "PDFExporter.h"
#include "TesseractRecognizer.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// Messages of the category the recogniser logs to, while installed.
QStringList logged;
QtMessageHandler previous = nullptr;

void keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (QByteArrayView(context.category) == "glintfold.text")
        logged.append(message);
    else if (previous)
        previous(type, context, message);
}

// What the process writes to its error stream while `f` runs.
template<typename F> QByteArray stderrOf(F&& f) {
    std::fflush(stderr);
    int ends[2];
    if (pipe2(ends, O_NONBLOCK) != 0)
        return "(no pipe)";
    const int saved = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    f();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(ends[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(ends[0]);
    return out;
}

// A tall capture: lines of text down a 1280 × 12000 page.
QImage tallPage() {
    QImage image(1280, 12000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(u"Noto Sans CJK KR"_s);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int y = 40; y < image.height(); y += 400)
        p.drawText(40, y, u"보관함 %1번째 줄: 캡처를 순서대로 모읍니다"_s.arg(y / 400 + 1));
    return image;
}

} // namespace

class TestRecognizer : public QObject {
    Q_OBJECT

    QTemporaryDir m_corpus;
    QList<test::CorpusPage> m_pages;

private Q_SLOTS:
    void initTestCase() {
        if (!TesseractRecognizer::available())
            QSKIP("the Tesseract models (tesseract-ocr-script-hang, tesseract-ocr-eng) are not installed");
        // The slice: fixed sources the project's packages install, and pages without text.
        QProcess make;
        make.start(u"/usr/bin/python3"_s,
                   {QStringLiteral(GLINTFOLD_SOURCE_DIR "/tests/support/ocr_corpus.py"), m_corpus.path(),
                    u"--slice"_s, u"--photos"_s});
        QVERIFY(make.waitForFinished(300'000));
        QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
        m_pages = test::loadCorpus(m_corpus.path());
        QVERIFY(m_pages.size() >= 6);
    }

    // Real screens: the Korean and English words a search finds, the words that stand whole in the
    // searchable PDF, the lines in order, nothing on pages without text. (On the whole corpus the
    // benchmark, bench/ocr.cpp, measures more; these bounds hold with room to spare.)
    void realScreens() {
        TesseractRecognizer recognizer;
        QVERIFY(recognizer.isReady());
        QStringList images;
        PDFExporter::PageTexts texts;
        QList<QString> read;
        for (const test::CorpusPage& page : m_pages) {
            const std::optional<RecognizedPage> text = recognizer.recognize(QImage(page.image));
            QVERIFY2(text, qPrintable(page.image));
            images.append(page.image);
            texts.insert(page.image, *text);
            read.append(text->text());
        }
        const QString pdf = m_corpus.filePath(u"read.pdf"_s);
        QVERIFY(PDFExporter::exportPdf(images, pdf, PDFPageMode::fitImage, &texts).ok());
        test::Tally korean, english, whole, inOrder;
        for (qsizetype i = 0; i < m_pages.size(); ++i) {
            const test::CorpusPage& page = m_pages[i];
            if (!page.hasText()) {
                const qsizetype words =
                    read[i].split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).size();
                QVERIFY2(words <= 3, qPrintable(u"%1 (%2): %3"_s.arg(page.image, page.kind, read[i])));
                continue;
            }
            const QString copied = test::pdfPageText(pdf, int(i) + 1);
            korean += test::searchRecall(page, read[i], test::Script::korean);
            english += test::searchRecall(page, read[i], test::Script::english);
            whole += test::wholeWords(page, copied, test::Script::korean);
            inOrder += test::linesInOrder(page, copied);
        }
        const auto say = [](const char* what, const test::Tally& t) {
            return qPrintable(u"%1: %2 of %3"_s.arg(QLatin1String(what)).arg(t.hits).arg(t.of));
        };
        for (const auto& [what, t] : {std::pair{"Korean words found", korean},
                                      {"English words found", english},
                                      {"Korean words whole in the PDF", whole},
                                      {"lines in order", inOrder}})
            qInfo("%s", say(what, t));
        QVERIFY2(korean.of > 100 && korean.share() >= 0.93, say("Korean words found", korean));
        QVERIFY2(english.of > 50 && english.share() >= 0.95, say("English words found", english));
        QVERIFY2(whole.share() >= 0.85, say("Korean words whole in the PDF", whole));
        QVERIFY2(inOrder.of > 10 && inOrder.share() >= 0.98, say("lines in order", inOrder));
    }

    // Which lines read are text: by how flat their ground is, how sure the recogniser was, and
    // whether their words are words at all.
    void keepsLine_data() {
        QTest::addColumn<float>("flatness");
        QTest::addColumn<QString>("words"); // "word:confidence", space apart
        QTest::addColumn<bool>("kept");
        QTest::newRow("a short label on a window's flat ground, unsure") << 1.f << u"매우:5 작게:5"_s << true;
        QTest::newRow("single letters on flat ground (an icon's parts)")
            << 1.f << u"므:33 고:0 로선:0 스:0 쁘:91 뢰:22"_s << false;
        QTest::newRow("sure, on fair ground") << 0.9f << u"보관함:80 열기:75"_s << true;
        QTest::newRow("unsure, on fair ground") << 0.9f << u"보관함:30 열기:35"_s << false;
        QTest::newRow("sure, on busy ground") << 0.7f << u"보관함:80 열기:75"_s << true;
        QTest::newRow("fairly sure, on busy ground") << 0.7f << u"보관함:50 열기:55"_s << false;
    }

    void keepsLine() {
        QFETCH(float, flatness);
        QFETCH(QString, words);
        QFETCH(bool, kept);
        TextLine line;
        line.flatness = flatness;
        QList<WordSpacing::Glyph> glyphs;
        for (const QString& word : words.split(u' ')) {
            const QStringList parts = word.split(u':');
            for (qsizetype i = 0; i < parts[0].size(); ++i)
                glyphs.append({parts[0].mid(i, 1),
                               QRect(int(glyphs.size()) * 10, 0, 9, 12),
                               i == 0,
                               parts[1].toFloat(),
                               0,
                               {}});
        }
        QCOMPARE(TesseractRecognizer::keeps(TesseractRecognizer::Options(), line, glyphs), kept);
    }

    // What a dark dialog shows: two buttons side by side, one plain and one in the accent colour,
    // each read on its own ground; and a short label.
    void buttonsAndShortLabels_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QStringList>("labels"); // each on a button of its own, side by side
        QTest::addColumn<bool>("buttons");
        QTest::newRow("two buttons") << u"Noto Sans CJK KR"_s << 15
                                     << QStringList{u"쪽 높이에 맞추기"_s, u"표현식 빠졌음"_s} << true;
        QTest::newRow("a short label") << u"NanumBarunGothic"_s << 23 << QStringList{u"매우 작게"_s} << false;
    }

    void buttonsAndShortLabels() {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(QStringList, labels);
        QFETCH(bool, buttons);
        QFont font(family);
        font.setPixelSize(pixels);
        if (!QFontInfo(font).exactMatch())
            QSKIP(qPrintable(family + u" is not installed"_s));
        QImage image(640, 120, QImage::Format_RGB32);
        image.fill(buttons ? QColor(0x24, 0x24, 0x24) : QColor(56, 56, 56));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font);
        const QFontMetrics metrics(font);
        int x = 40;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const int width = metrics.horizontalAdvance(labels[i]);
            const QRect button(x - 14, 40, width + 28, metrics.height() + 14);
            if (buttons) {
                p.setPen(Qt::NoPen);
                p.setBrush(i == labels.size() - 1 ? QColor(0x35, 0x84, 0xe4) : QColor(0x3a, 0x3a, 0x3a));
                p.drawRoundedRect(button, 6, 6);
            }
            p.setPen(QColor(235, 235, 235));
            p.drawText(button, Qt::AlignCenter, labels[i]);
            x += width + 28 + 12;
        }
        p.end();
        TesseractRecognizer recognizer;
        const std::optional<RecognizedPage> read = recognizer.recognize(image);
        QVERIFY(read);
        for (const QString& label : labels)
            QVERIFY2(TextSearch(label).matches(read->text()), qPrintable(label + u" → "_s + read->text()));
    }

    // A tall capture tells how far it has come, line by line, up to the whole; a cancel stops it at
    // once, reading nothing after.
    void tallCaptureProgressAndCancel() {
        const QImage page = tallPage();
        TesseractRecognizer recognizer;
        QList<double> reported;
        const std::optional<RecognizedPage> read =
            recognizer.recognize(page, [&](double done) { reported.append(done); });
        QVERIFY(read);
        QVERIFY2(read->text().count(u"보관함"_s) >= 25, qPrintable(read->text()));
        QVERIFY2(reported.size() >= 25, qPrintable(QString::number(reported.size())));
        QVERIFY(std::ranges::is_sorted(reported));
        QCOMPARE(reported.last(), 1.0);

        TesseractRecognizer cancelled;
        QList<double> before;
        const std::optional<RecognizedPage> stopped = cancelled.recognize(page, [&](double done) {
            before.append(done);
            cancelled.cancel();
        });
        QVERIFY(!stopped);
        QCOMPARE(before.size(), 1); // no line read after the cancel
        QVERIFY(before.first() < 0.1);
    }

    // Each recognition keeps to the thread that asks for it, whichever thread that is: libgomp keeps
    // the limit on parallel levels for each thread, so a limit set once, on the first thread that
    // made a recogniser, left every other reader starting a team of threads as wide as the machine
    // (four readers on four cores took 16 s for four pages that one core reads in 4).
    void recognitionStartsNoThreads() {
        if (QThread::idealThreadCount() < 2)
            QSKIP("one core: no team of threads to start");
        const QImage page = tallPage();
        const auto threads = [] {
            return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
        };
        {
            TesseractRecognizer here;
            QVERIFY(here.recognize(page.copy(0, 0, page.width(), 900)));
        }
        for (int reader = 0; reader < 2; ++reader) {
            const qsizetype before = threads();
            qsizetype during = 0;
            std::thread another([&] {
                TesseractRecognizer there;
                QVERIFY(there.recognize(page.copy(0, 0, page.width(), 900)));
                during = threads();
            });
            another.join();
            // The asking thread itself, and nothing else.
            QCOMPARE(during, before + 1);
        }
    }

    // Tesseract's own messages (here: a model that is not there) go to the program's log, never to
    // the terminal.
    void quietInTheTerminal() {
        QLoggingCategory::setFilterRules(u"glintfold.text.info=true"_s);
        previous = qInstallMessageHandler(keep);
        const QByteArray terminal = stderrOf([] {
            TesseractRecognizer::Options options;
            options.models = u"glintfold-no-such-model"_s;
            const TesseractRecognizer missing(options);
            QVERIFY(!missing.isReady());
        });
        QTRY_VERIFY(
            std::ranges::any_of(logged, [](const QString& m) { return m.startsWith(u"tesseract: "_s); }));
        qInstallMessageHandler(previous);
        QVERIFY2(terminal.isEmpty(), terminal.constData());
    }
};

QTEST_MAIN(TestRecognizer)
#include "tst_Recognizer.moc"
