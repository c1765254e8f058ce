// Text recognition on real screens: our recogniser against the `tesseract` command line (its default
// page segmentation, the same models) and OCRmyPDF, on the pages of tests/support/ocr_corpus.py.
// Prints, for each: the share of Korean and English words a search finds, the searches for words
// that are not on the page that find it anyway, the words "read" on pages without text, the share
// of words that stand whole in its searchable PDF (pdftotext) and of lines that come in order there
// (and in the text as read: what a search and "텍스트 복사" see), and the time to read a 4K page; then
// our ratios to the peers.
//
// Usage: bench_ocr CORPUS [--peers] [--jobs N] [--cache DIR] [--details] [--confidences] [--misses]
//                         [--layout lines|page|sparse] [--line-height PX] [--min-confidence C]
//                         [--min-flatness F] [--busy FLATNESS,CONFIDENCE] [--min-line-confidence C]
//                         [--models M] [--latin-models M] [--mix-models] [--dump DIR]
//   --peers        also run the command line and OCRmyPDF (their results are kept in --cache)
//   --details      the figures page by page, the searches that found a page wrongly, what was read
//                  on pages without text
//   --jobs N       pages read at once (default 1: the times are then one core's)
//   --confidences  how many words of pages with and without text each confidence would keep
//   --misses       each Korean word ours did not find, and why: no line over it, a block, misread
//   the layout options choose another way of reading, to compare with the program's
//   --dump DIR     our text of each page and a picture of the lines found, to look at
#include "OcrCorpus.h"
#include "PDFExporter.h"
#include "TesseractRecognizer.h"
#include "TextLineFinder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <cstdio>
#include <map>
#include <numeric>

using namespace glintfold;
using namespace glintfold::test;
using namespace Qt::StringLiterals;

namespace {

struct Reading {
    QString text;    // what a search searches
    QString pdfText; // what its searchable PDF gives pdftotext
    double ms = 0;
    bool ok = false;
};

struct Tool {
    QString name;
    QList<Reading> pages;
};

struct Args {
    QString corpus;
    bool peers = false;
    int jobs = 1;
    QString cache;
    bool details = false;
    bool confidences = false;
    bool misses = false;
    QString dump;
    TesseractRecognizer::Options options;
};

Args parse(const QStringList& a) {
    Args args;
    args.cache = QDir::temp().filePath(u"glintfold-bench-ocr"_s);
    // The recogniser's thresholds, each a number after its flag.
    const std::map<QString, float*> thresholds{
        {u"--min-line-confidence"_s, &args.options.minLineConfidence},
        {u"--sure-flatness"_s, &args.options.sureFlatness},
        {u"--min-flatness"_s, &args.options.minFlatness},
        {u"--min-confidence"_s, &args.options.minConfidence},
    };
    for (int i = 1; i < a.size(); ++i) {
        const QString& s = a[i];
        const QString next = i + 1 < a.size() ? a[i + 1] : QString();
        if (const auto threshold = thresholds.find(s); threshold != thresholds.end()) {
            *threshold->second = next.toFloat();
            ++i;
        } else if (s == u"--peers"_s) {
            args.peers = true;
        } else if (s == u"--details"_s) {
            args.details = true;
        } else if (s == u"--mix-models"_s) {
            args.options.mixModels = true;
        } else if (s == u"--misses"_s) {
            args.misses = true;
        } else if (s == u"--confidences"_s) {
            args.confidences = true;
        } else if (s == u"--jobs"_s) {
            args.jobs = std::max(1, next.toInt());
            ++i;
        } else if (s == u"--cache"_s) {
            args.cache = next;
            ++i;
        } else if (s == u"--dump"_s) {
            args.dump = next;
            ++i;
        } else if (s == u"--layout"_s) {
            using L = TesseractRecognizer::Options::Layout;
            args.options.layout = next == u"page"_s ? L::page : next == u"sparse"_s ? L::sparse : L::lines;
            ++i;
        } else if (s == u"--line-height"_s) {
            args.options.lineHeight = next.toInt();
            ++i;
        } else if (s == u"--busy"_s) {
            const QStringList v = next.split(u',');
            args.options.busyFlatness = v.value(0).toFloat();
            args.options.busyConfidence = v.value(1).toFloat();
            ++i;
        } else if (s == u"--models"_s) {
            args.options.models = next;
            ++i;
        } else if (s == u"--latin-models"_s) {
            args.options.latinModels = next;
            ++i;
        } else {
            args.corpus = s;
        }
    }
    return args;
}

QString run(const QString& program, const QStringList& arguments, double* ms = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    p.waitForFinished(1'800'000);
    if (ms)
        *ms = double(timer.nsecsElapsed()) / 1e6;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A peer's result, kept by the content of the page and the command, so that measuring our own
// choices again does not run the peers again.
QString cacheKey(const QString& image, const QString& tool) {
    QFile f(image);
    f.open(QIODevice::ReadOnly);
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(f.readAll());
    h.addData(tool.toUtf8());
    return QString::fromLatin1(h.result().toHex().left(24));
}

Reading peer(const CorpusPage& page, const QString& tool, const QString& models, const QString& cacheDir) {
    const QString stem = QDir(cacheDir).filePath(cacheKey(page.image, tool + models));
    Reading r;
    if (!QFileInfo::exists(stem + u".ms"_s)) {
        double ms = 0;
        if (tool == u"tesseract"_s) {
            // Its defaults, as a user runs it: automatic page segmentation, a text and a PDF.
            run(u"tesseract"_s, {page.image, stem, u"-l"_s, models, u"--dpi"_s, u"96"_s, u"txt"_s, u"pdf"_s},
                &ms);
        } else {
            // Its defaults, with the screen's resolution said (a PNG of a screen carries none).
            run(u"ocrmypdf"_s,
                {u"-q"_s, u"-l"_s, models, u"--image-dpi"_s, u"96"_s, page.image, stem + u".pdf"_s}, &ms);
            QFile txt(stem + u".txt"_s);
            if (txt.open(QIODevice::WriteOnly))
                txt.write(pdfPageText(stem + u".pdf"_s, 1).toUtf8());
        }
        QFile f(stem + u".ms"_s);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::number(ms));
    }
    QFile txt(stem + u".txt"_s), time(stem + u".ms"_s);
    r.ok = txt.open(QIODevice::ReadOnly) && time.open(QIODevice::ReadOnly);
    r.text = QString::fromUtf8(txt.readAll());
    r.ms = time.readAll().toDouble();
    r.pdfText = QFileInfo::exists(stem + u".pdf"_s) ? pdfPageText(stem + u".pdf"_s, 1) : QString();
    return r;
}

void dumpPage(const CorpusPage& page, const RecognizedPage& read, const QString& folder) {
    QDir().mkpath(folder);
    const QString base = QDir(folder).filePath(QFileInfo(page.image).completeBaseName());
    QFile text(base + u".txt"_s);
    if (text.open(QIODevice::WriteOnly))
        text.write(read.text().toUtf8());
    QImage picture(page.image);
    picture = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&picture);
    for (const TextLine& line : TextLineFinder::find(picture)) {
        p.setPen(QPen(line.lightOnDark ? Qt::magenta : (line.severalLines ? Qt::blue : Qt::red), 1));
        p.drawRect(line.box);
    }
    p.setPen(QPen(Qt::green, 1));
    for (const RecognizedWord& w : read.words)
        p.drawRect(w.box);
    p.end();
    picture.save(base + u"-lines.png"_s);
}

struct Figures {
    Tally korean, english, falseFound, wholeKorean, wholeEnglish, inOrder, inOrderRead;
    int textlessWords = 0;
    double ms4k = 0;
    int pages4k = 0;
    double msAll = 0;
};

Figures measure(const QList<CorpusPage>& pages, const QList<Reading>& readings, bool details,
                const QString& name) {
    // Words from the other pages, for the searches that should find nothing.
    QList<QStringList> words;
    for (const CorpusPage& page : pages)
        words.append(measuredWords(page, Script::korean) + measuredWords(page, Script::english));
    Figures f;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const CorpusPage& page = pages[i];
        const Reading& r = readings[i];
        f.msAll += r.ms;
        if (page.scale == 2 && page.hasText()) {
            f.ms4k += r.ms;
            ++f.pages4k;
        }
        if (!page.hasText()) {
            f.textlessWords += int(r.text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).size());
            if (details)
                std::printf(
                    "  %-10s %-28s %-9s words read: %lld\n", qPrintable(name),
                    qPrintable(QFileInfo(page.image).fileName()), qPrintable(page.kind),
                    qlonglong(r.text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).size()));
            continue;
        }
        QStringList elsewhere;
        for (qsizetype j = 1; j < pages.size() && elsewhere.size() < 60; ++j)
            elsewhere += words[(i + j) % pages.size()].mid(0, 12);
        const Tally ko = searchRecall(page, r.text, Script::korean),
                    en = searchRecall(page, r.text, Script::english);
        const Tally whole = wholeWords(page, r.pdfText, Script::korean);
        const Tally order = linesInOrder(page, r.pdfText.isEmpty() ? r.text : r.pdfText);
        f.korean += ko;
        f.english += en;
        const Tally wrong = falseFinds(page, r.text, elsewhere);
        f.falseFound += wrong;
        if (details && wrong.hits > 0)
            for (const QString& word : elsewhere)
                if (!TextSearch(word).matches(page.truthText()) && TextSearch(word).matches(r.text))
                    std::printf("  %-10s %s finds \"%s\", which it does not hold\n", qPrintable(name),
                                qPrintable(QFileInfo(page.image).completeBaseName()), qPrintable(word));
        f.wholeKorean += whole;
        f.wholeEnglish += wholeWords(page, r.pdfText, Script::english);
        f.inOrder += order;
        f.inOrderRead += linesInOrder(page, r.text);
        if (details)
            std::printf(
                "  %-10s %-12s %-8s %-5s x%d %-22s ko %5.1f%% (%3d)  en %5.1f%% (%3d)  whole ko %5.1f%%  "
                "order %5.1f%%  %6.0f ms\n",
                qPrintable(name), qPrintable(QFileInfo(page.image).completeBaseName()), qPrintable(page.kind),
                qPrintable(page.theme), page.scale, qPrintable(page.font.left(22)), ko.share() * 100, ko.of,
                en.share() * 100, en.of, whole.share() * 100, order.share() * 100, r.ms);
    }
    return f;
}

void print(const QString& name, const Figures& f) {
    std::printf(
        "%-22s ko %5.1f%%  en %5.1f%%  false %4d/%-5d  on textless %4d words  PDF whole ko %5.1f%% en %5.1f%%"
        "  lines in order %5.1f%% (as read %5.1f%%)  4K page %6.0f ms  all %5.0f s\n",
        qPrintable(name), f.korean.share() * 100, f.english.share() * 100, f.falseFound.hits, f.falseFound.of,
        f.textlessWords, f.wholeKorean.share() * 100, f.wholeEnglish.share() * 100, f.inOrder.share() * 100,
        f.inOrderRead.share() * 100, f.pages4k ? f.ms4k / f.pages4k : 0, f.msAll / 1000);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const Args args = parse(app.arguments());
    const QList<CorpusPage> pages = loadCorpus(args.corpus);
    if (pages.isEmpty()) {
        std::printf(
            "no pages in '%s': make them with tests/support/ocr_corpus.py FOLDER [--windows glintfold] "
            "[--photos]\n",
            qPrintable(args.corpus));
        return 1;
    }
    if (!TesseractRecognizer(args.options).isReady()) {
        std::printf("the recogniser's models (%s, %s) are not installed: nothing to measure\n",
                    qPrintable(args.options.models), qPrintable(args.options.latinModels));
        return 0;
    }
    int textless = 0;
    for (const CorpusPage& p : pages)
        textless += !p.hasText();
    std::printf("%lld pages (%d without text) in %s, %d at a time\n", qlonglong(pages.size()), textless,
                qPrintable(args.corpus), args.jobs);
    QThreadPool pool;
    pool.setMaxThreadCount(args.jobs);

    // Ours, one recogniser per thread.
    QMutex made;
    QHash<QThread*, std::shared_ptr<TesseractRecognizer>> recognizers;
    QList<RecognizedPage> ours(pages.size());
    Tool mine{u"glintfold"_s, QList<Reading>(pages.size())};
    QList<int> order(pages.size());
    std::iota(order.begin(), order.end(), 0);
    QtConcurrent::blockingMap(&pool, order, [&](int i) {
        std::shared_ptr<TesseractRecognizer> r;
        {
            const QMutexLocker lock(&made);
            std::shared_ptr<TesseractRecognizer>& mineHere = recognizers[QThread::currentThread()];
            if (!mineHere)
                mineHere = std::make_shared<TesseractRecognizer>(args.options);
            r = mineHere;
        }
        const QImage image(pages[i].image);
        QElapsedTimer timer;
        timer.start();
        const auto read = r->recognize(image);
        mine.pages[i].ms = double(timer.nsecsElapsed()) / 1e6;
        if (read) {
            ours[i] = *read;
            mine.pages[i].text = read->text();
            mine.pages[i].ok = true;
        }
    });
    // Our searchable PDF of them all, as the program exports it.
    QTemporaryDir work;
    {
        QStringList images;
        PDFExporter::PageTexts texts;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            images.append(pages[i].image);
            texts.insert(pages[i].image, ours[i]);
        }
        const QString pdf = work.filePath(u"ours.pdf"_s);
        if (PDFExporter::exportPdf(images, pdf, PDFPageMode::fitImage, &texts).ok())
            for (qsizetype i = 0; i < pages.size(); ++i)
                mine.pages[i].pdfText = pdfPageText(pdf, int(i) + 1);
    }
    if (!args.dump.isEmpty()) {
        QDir().mkpath(args.dump);
        QFile::remove(QDir(args.dump).filePath(u"ours.pdf"_s));
        QFile::copy(work.filePath(u"ours.pdf"_s), QDir(args.dump).filePath(u"ours.pdf"_s));
    }
    if (!args.dump.isEmpty())
        for (qsizetype i = 0; i < pages.size(); ++i) {
            dumpPage(pages[i], ours[i], args.dump);
            QFile pdfText(
                QDir(args.dump).filePath(QFileInfo(pages[i].image).completeBaseName() + u"-pdf.txt"_s));
            if (pdfText.open(QIODevice::WriteOnly))
                pdfText.write(mine.pages[i].pdfText.toUtf8());
        }

    QList<Tool> tools{mine};
    if (args.peers) {
        QDir().mkpath(args.cache);
        for (const QString& name : {u"tesseract"_s, u"ocrmypdf"_s}) {
            if (QStandardPaths::findExecutable(name).isEmpty()) {
                std::printf("peer: %s is not installed (apt-get install %s); left out\n", qPrintable(name),
                            name == u"tesseract"_s ? "tesseract-ocr" : "ocrmypdf");
                continue;
            }
            Tool t{name, QList<Reading>(pages.size())};
            const QString models = args.options.models + u'+' + args.options.latinModels;
            QtConcurrent::blockingMap(&pool, order,
                                      [&](int i) { t.pages[i] = peer(pages[i], name, models, args.cache); });
            tools.append(t);
        }
    }

    std::map<QString, Figures> figures;
    for (const Tool& t : tools)
        figures[t.name] = measure(pages, t.pages, args.details, t.name);
    std::printf("\n");
    for (const Tool& t : tools)
        print(t.name, figures[t.name]);
    const Figures& us = figures[u"glintfold"_s];
    for (const Tool& t : tools) {
        if (t.name == u"glintfold"_s)
            continue;
        const Figures& them = figures[t.name];
        std::printf("vs %-10s Korean found %+.1f points, English %+.1f, whole Korean words in the PDF %+.1f, "
                    "4K page time %.2fx\n",
                    qPrintable(t.name), (us.korean.share() - them.korean.share()) * 100,
                    (us.english.share() - them.english.share()) * 100,
                    (us.wholeKorean.share() - them.wholeKorean.share()) * 100,
                    them.pages4k && them.ms4k > 0 ? (us.ms4k / us.pages4k) / (them.ms4k / them.pages4k) : 0);
    }

    if (args.details) // what was "read" on the pages without text, with its confidence
        for (qsizetype i = 0; i < pages.size(); ++i)
            if (!pages[i].hasText())
                for (const RecognizedWord& w : ours[i].words)
                    std::printf("  noise %s: %s %.0f line %d box %dx%d\n",
                                qPrintable(QFileInfo(pages[i].image).completeBaseName()), qPrintable(w.text),
                                w.confidence, w.line, w.box.width(), w.box.height());
    if (args.misses) {
        // Why each Korean word was missed: no line found over it, a block of lines, or misread.
        int noLine = 0, block = 0, misread = 0, noBox = 0;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QList<TextLine> lines = TextLineFinder::find(QImage(pages[i].image));
            for (const CorpusPage::Word& w : pages[i].words) {
                const QStringList one = measuredWords(CorpusPage{{}, {}, {}, {}, 1, {w}, {}}, Script::korean);
                if (one.isEmpty() || TextSearch(one[0]).matches(mine.pages[i].text))
                    continue;
                if (w.box.isNull()) {
                    ++noBox;
                    continue;
                }
                const TextLine* over = nullptr;
                for (const TextLine& l : lines)
                    if (l.box.intersects(w.box) && (l.box & w.box).width() * 2 >= w.box.width())
                        over = &l;
                QStringList near;
                for (const RecognizedWord& r : ours[i].words)
                    if (r.box.intersects(w.box))
                        near.append(r.text);
                const char* why = !over ? "no line" : over->severalLines ? "block" : "misread";
                (!over ? noLine : over->severalLines ? block : misread)++;
                std::printf("  %s %-8s %-20s %s  read: %s\n",
                            qPrintable(QFileInfo(pages[i].image).completeBaseName()), why, qPrintable(one[0]),
                            over ? qPrintable(u"%1x%2+%3+%4"_s.arg(over->box.width())
                                                  .arg(over->box.height())
                                                  .arg(over->box.x())
                                                  .arg(over->box.y()))
                                 : "",
                            qPrintable(near.join(u' ')));
            }
        }
        std::printf("missed Korean words: %d without a line, %d in a block, %d misread, %d in real windows\n",
                    noLine, block, misread, noBox);
    }

    if (args.confidences) {
        // How many words each threshold keeps, on pages with text and without.
        std::printf("\nconfidence  kept on text pages: words  one-letter words  lines (by their mean)  "
                    "left on textless pages: words  lines\n");
        for (const int threshold : {0, 10, 20, 30, 40, 50, 60, 70, 80}) {
            qlonglong kept = 0, all = 0, noise = 0, shortKept = 0, shortAll = 0, linesKept = 0, linesAll = 0,
                      noiseLines = 0;
            for (qsizetype i = 0; i < pages.size(); ++i) {
                const QList<RecognizedWord>& words = ours[i].words;
                for (qsizetype first = 0; first < words.size();) {
                    qsizetype end = first;
                    double sum = 0;
                    while (end < words.size() && words[end].line == words[first].line)
                        sum += words[end++].confidence;
                    const bool lineKept = sum / double(end - first) >= threshold;
                    (pages[i].hasText() ? linesKept : noiseLines) += lineKept;
                    linesAll += pages[i].hasText();
                    first = end;
                }
                for (const RecognizedWord& w : words) {
                    if (pages[i].hasText()) {
                        ++all;
                        kept += w.confidence >= threshold;
                        if (w.text.size() == 1) {
                            ++shortAll;
                            shortKept += w.confidence >= threshold;
                        }
                    } else {
                        noise += w.confidence >= threshold;
                    }
                }
            }
            std::printf("  >= %2d      %5.1f%%  %5.1f%%  %5.1f%%      %lld  %lld\n", threshold,
                        all ? 100.0 * kept / all : 0, shortAll ? 100.0 * shortKept / shortAll : 0,
                        linesAll ? 100.0 * linesKept / linesAll : 0, noise, noiseLines);
        }
    }
    return 0;
}
