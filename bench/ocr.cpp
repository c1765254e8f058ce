// Text recognition of generated Korean + English screens: our recogniser (its chosen models and
// scale, and the alternatives it was chosen from) against the `tesseract` command line with the same
// models and page segmentation, one thread each. Prints milliseconds per page, the share of the
// drawn words found, and the ratios.
// Usage: bench_ocr [WIDTHxHEIGHT]   (default 3840x2160; also runs 1920x1080)
//        bench_ocr --pages FOLDER N [WIDTHxHEIGHT]   writes N different pages as capture-0001.png… for
//        the other benchmarks (4K unless a size is given)
#include "TesseractRecognizer.h"
#include "TextPages.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

struct Outcome {
    double ms = 0;
    double recall = 0;
};

Outcome ours(const test::TextPage& page, const QString& models, int scale) {
    TesseractRecognizer recognizer(models, scale);
    if (!recognizer.isReady())
        return {-1, 0};
    QElapsedTimer timer;
    timer.start();
    const auto result = recognizer.recognize(page.image);
    return {double(timer.nsecsElapsed()) / 1e6, result ? test::wordRecall(page, result->text()) : 0};
}

Outcome peer(const test::TextPage& page, const QString& models) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"page.png"_s);
    page.image.save(file);
    QProcess tesseract;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"OMP_THREAD_LIMIT"_s, u"1"_s);
    tesseract.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    tesseract.start(u"tesseract"_s, {file, u"-"_s, u"-l"_s, models, u"--psm"_s, QString::number(TesseractRecognizer::pageSegmentation), u"--oem"_s, u"1"_s});
    tesseract.waitForFinished(600'000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return {ms, test::wordRecall(page, QString::fromUtf8(tesseract.readAllStandardOutput()))};
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--pages") == 0) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        QSize size(3840, 2160);
        if (argc > 4) {
            const QStringList wh = QString::fromLocal8Bit(argv[4]).split(u'x');
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        }
        for (int i = 1; i <= std::atoi(argv[3]); ++i)
            if (!test::makeTextPage(size, i).image.save(folder + u"/capture-%1.png"_s.arg(i, 4, 10, QChar(u'0'))))
                return 1;
        return 0;
    }
    QList<QSize> sizes{QSize(1920, 1080), QSize(3840, 2160)};
    if (argc > 1) {
        const QStringList wh = QString::fromLocal8Bit(argv[1]).split(u'x');
        sizes = {QSize(wh.value(0).toInt(), wh.value(1).toInt())};
    }
    const bool havePeer = !QStandardPaths::findExecutable(u"tesseract"_s).isEmpty();
    if (!havePeer)
        std::printf("peer: the tesseract command is not installed (tesseract-ocr); measuring ours only\n");
    for (const QSize size : sizes) {
        const test::TextPage page = test::makeTextPage(size, 1);
        std::printf("\n%dx%d, %lld words drawn\n", size.width(), size.height(), qlonglong(page.words.size()));
        const Outcome chosen = ours(page, QString::fromLatin1(TesseractRecognizer::languages), 1);
        std::printf("  glintfold  %-11s x1  %8.0f ms  %5.1f %% of words\n", TesseractRecognizer::languages, chosen.ms,
                    chosen.recall * 100);
        for (const auto& [models, scale] : {std::pair{u"Hangul+eng"_s, 2}, {u"kor+eng"_s, 1}, {u"kor+eng"_s, 2}}) {
            const Outcome other = ours(page, models, scale);
            std::printf("  (choice)   %-11s x%d  %8.0f ms  %5.1f %% of words\n", qPrintable(models), scale, other.ms,
                        other.recall * 100);
        }
        if (havePeer) {
            const Outcome cli = peer(page, QString::fromLatin1(TesseractRecognizer::languages));
            std::printf("  tesseract  %-11s     %8.0f ms  %5.1f %% of words\n", TesseractRecognizer::languages, cli.ms,
                        cli.recall * 100);
            std::printf("  ratio: time %.2fx of the command line, words found %+.1f points\n", chosen.ms / cli.ms,
                        (chosen.recall - cli.recall) * 100);
        }
    }
    return 0;
}
