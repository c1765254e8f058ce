// A whole book in one sitting, through the program's own parts under a 4K X server (bench/book.sh
// starts it and makes the pages): every page shown on the screen and captured by the X11 capturer
// into the archive at a reader's pace, as F1 does; the library window opened over the captures and
// scrolled to the end; a searchable PDF of them all, no page read before; the window closed.
// For each step: its wall time and the main thread's longest stall (the longest a 5 ms timer went
// without a tick, less its 5 ms; target <= 100 ms); the peak resident memory of the job, and what
// the program holds after it with its windows closed (target <= 120 MiB). Beside it, OCRmyPDF at its
// defaults making a searchable PDF of the same pages (put into one PDF by img2pdf first): its time
// and the peak memory of its largest process.
//
// Usage: bench_book PAGES-FOLDER WORK-FOLDER
#include "AppModel.h"
#include "DesktopAdapters.h"
#include "FakeDesktop.h"
#include "FreedMemory.h"
#include "LibraryScreen.h"
#include "MemoryPreferences.h"
#include "QuickItems.h"
#include "ScreenPicture.h"
#include "TesseractRecognizer.h"
#include "ThumbnailCache.h"
#include "ViewModel.h"
#include "X11Desktop.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

Q_IMPORT_QML_PLUGIN(Glintfold_UiPlugin)

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// The longest the main thread went without running its timers, while it is armed.
class StallWatch {
public:
    StallWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = m_clock.nsecsElapsed() / 1e6;
            m_longest = std::max(m_longest, now - m_last - interval);
            m_last = now;
        });
    }
    void arm() {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void disarm() { m_timer.stop(); }
    // The longest stall since the watch was first armed or last read, in milliseconds.
    double take() { return std::exchange(m_longest, 0.0); }

private:
    static constexpr int interval = 5;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

// The process's resident memory now, and its peak since the last reset, in MiB.
double residentMiB(const char* field) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}
void resetPeak() {
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void waitFor(const std::function<bool()>& done, int ms = 600'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    waitFor([&] { return timer.elapsed() >= ms; });
}

// The destination of the export, as a user would choose it.
class ChosenDestination final : public Dialogs {
public:
    explicit ChosenDestination(QString path)
        : m_path(std::move(path)) {}
    void askNewFolderName(const QString&, Answer answer) override { answer(std::nullopt); }
    void chooseFolder(const QString&, Answer answer) override { answer(std::nullopt); }
    void choosePdfDestination(const QString&, const QString&, Answer answer) override { answer(m_path); }
    void showAbout(const QString&) override {}

private:
    QString m_path;
};

struct Step {
    const char* name;
    double seconds;
    double stallMs;
};

} // namespace

int main(int argc, char** argv) {
    mapLargeBuffersApart(); // as the program does, first
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_book PAGES-FOLDER WORK-FOLDER\n");
        return 2;
    }
    const QString pagesFolder = QString::fromLocal8Bit(argv[1]), work = QString::fromLocal8Bit(argv[2]);
    QStringList pages = QDir(pagesFolder).entryList({u"*.png"_s}, QDir::Files, QDir::Name);
    for (QString& page : pages)
        page = QDir(pagesFolder).filePath(page);
    std::unique_ptr<PlatformDesktop> desktop = x11::X11Desktop::open();
    if (!desktop || pages.isEmpty()) {
        std::printf("book: no X server (DISPLAY) or no pages, skipped\n");
        return 0;
    }
    const MakeRecognizer makeRecognizer = [] { return std::make_unique<TesseractRecognizer>(); };
    const bool modelsInstalled = TesseractRecognizer::available();
    if (!modelsInstalled)
        std::printf("book: the recogniser's models are not installed: the PDF is exported without text\n");

    const QString archive = QDir(work).filePath(u"archive"_s);
    const QString pdf = QDir(work).filePath(u"book.pdf"_s);
    QDir().mkpath(archive);
    test::MemoryPreferences preferences;
    SettingsStore store(preferences);
    AppSettings settings;
    settings.saveDirectoryPath = archive;
    settings.searchablePdf = true;
    settings.textRecognition = true;
    (void)store.save(settings);
    test::FakeDesktop fakes;
    SystemFolderWatching folders;
    SystemClock clock;
    ChosenDestination dialogs(pdf);
    AppModel model(store, desktop->capturer(),
                   {desktop->hotkeys(), desktop->regionSelector(), desktop->toast(), folders, fakes.clipboard,
                    fakes.sound, dialogs, fakes.files, desktop->permission(), desktop->displays(), clock},
                   u"bench"_s);
    model.setTextReading({TextIndex(QDir(work).filePath(u"text"_s)), makeRecognizer, modelsInstalled});
    model.reload();
    ViewModel views(model, preferences);
    const auto thumbnails = [](const QString& path, int maxPixel, bool onScreen) {
        return ThumbnailCache::shared().image(path, maxPixel, onScreen);
    };
    auto windows = std::make_unique<WindowCoordinator>(
        WindowCoordinator::ModelHooks{&model, &views, thumbnails, {}, {}}, preferences);
    pause(500);
    const double fresh = residentMiB("VmRSS:");
    resetPeak();

    StallWatch stalls;
    QList<Step> steps;
    QElapsedTimer job;
    job.start();

    // 1. Each page on the screen, then captured; the next page some 200 ms after the file is there.
    QList<double> captureMs;
    QElapsedTimer step;
    double captureStall = 0;
    for (const QString& page : pages) {
        if (!bench::showOnScreen(QImage(page)))
            qFatal("cannot show a page on the X screen");
        stalls.arm();
        QElapsedTimer press;
        press.start();
        bool saved = false;
        if (!model.captureNow([&](auto&&...) { saved = true; }))
            qFatal("the capture did not start");
        waitFor([&] { return saved; });
        captureMs.append(press.nsecsElapsed() / 1e6);
        pause(200);
        stalls.disarm();
        captureStall = std::max(captureStall, stalls.take());
    }
    std::vector<double> sorted(captureMs.begin(), captureMs.end());
    std::sort(sorted.begin(), sorted.end());
    const qsizetype captured = QDir(archive).entryList({u"capture-*.png"_s}, QDir::Files).size();
    steps.append({"capture, a page at a time", std::accumulate(sorted.begin(), sorted.end(), 0.0) / 1000,
                  captureStall});

    // 2. The library over them, scrolled to its end.
    stalls.arm();
    step.start();
    const double firstScreen = bench::msUntilFirstScreen(*windows, [&] { windows->showLibrary(); });
    QQuickWindow* w = windows->libraryWindow();
    if (QQuickItem* grid = test::all(w, u"grid"_s).value(0)->property("view").value<QQuickItem*>()) {
        (void)bench::msUntilFirstScreen(*windows, [&] {
            grid->setProperty("contentY", std::max(0.0, grid->property("contentHeight").toDouble() -
                                                            grid->property("height").toDouble()));
        });
    }
    steps.append({"the library opened and scrolled to its end", step.nsecsElapsed() / 1e9, stalls.take()});

    // 3. The searchable PDF of every page, none read before.
    step.start();
    model.exportPdf();
    waitFor([&] { return !model.isExporting(); });
    steps.append({"searchable PDF export", step.nsecsElapsed() / 1e9, stalls.take()});
    stalls.disarm();
    const double peak = residentMiB("VmHWM:");

    // 4. The window closed; the program left idle, as in the tray.
    windows->libraryWindow()->close();
    pause(3000);
    if (windows->libraryWindow())
        std::printf("book: the library window was not closed\n");
    const double after = residentMiB("VmRSS:");
    const double afterPrivate = residentMiB("RssAnon:"), afterFiles = residentMiB("RssFile:"),
                 afterShared = residentMiB("RssShmem:");
    const double jobSeconds = job.nsecsElapsed() / 1e9;

    std::printf("%lld pages, %lld captured (F1 to file: median %.1f ms, slowest %.1f ms); first screen of "
                "thumbnails %.0f ms\n",
                qlonglong(pages.size()), qlonglong(captured), sorted[sorted.size() / 2], sorted.back(),
                firstScreen);
    for (const Step& s : steps)
        std::printf("  %-45s %7.1f s, main thread's longest stall %6.1f ms%s\n", s.name, s.seconds, s.stallMs,
                    s.stallMs <= 100 ? "" : "  (over the 100 ms target)");
    std::printf(
        "ours: the whole job %.1f s; resident %.0f MiB fresh, peak %.0f MiB, %.0f MiB after the job with "
        "the window closed (target <= 120)\n",
        jobSeconds, fresh, peak, after);
    std::printf(
        "      after the job: %.0f MiB private, %.0f MiB of files (libraries, fonts: shared, the kernel's to "
        "reclaim), %.0f MiB shared memory (the X server's warm capture segment, kept for a fast F1)\n",
        afterPrivate, afterFiles, afterShared);
    std::printf("      PDF %lld bytes, %s\n", qlonglong(QFileInfo(pdf).size()),
                QFileInfo::exists(pdf) ? "written" : "NOT WRITTEN");

    // OCRmyPDF on the same pages.
    const QString img2pdf = QStandardPaths::findExecutable(u"img2pdf"_s);
    const QString ocrmypdf = QStandardPaths::findExecutable(u"ocrmypdf"_s);
    if (img2pdf.isEmpty() || ocrmypdf.isEmpty()) {
        std::printf("peer: OCRmyPDF or img2pdf is not installed (ocrmypdf, img2pdf): not measured\n");
        return 0;
    }
    const QString joined = QDir(work).filePath(u"pages.pdf"_s);
    QProcess join;
    join.start(img2pdf, QStringList(pages) << u"-o"_s << joined);
    join.waitForFinished(-1);
    QProcess peer;
    const QString times = QDir(work).filePath(u"peer.time"_s);
    peer.start(u"/usr/bin/time"_s, {u"-f"_s, u"%e %M"_s, u"-o"_s, times, ocrmypdf, u"-q"_s, u"-l"_s,
                                    u"Hangul+eng"_s, joined, QDir(work).filePath(u"peer.pdf"_s)});
    peer.waitForFinished(-1);
    QFile timeFile(times);
    const QList<QByteArray> figures =
        timeFile.open(QIODevice::ReadOnly) ? timeFile.readAll().split(' ') : QList<QByteArray>();
    if (peer.exitCode() != 0 || figures.size() < 2) {
        std::printf("peer: OCRmyPDF failed (%s)\n", peer.readAllStandardError().left(300).constData());
        return 0;
    }
    const double peerSeconds = figures[0].toDouble(), peerMiB = figures[1].trimmed().toDouble() / 1024;
    const double ourExport = steps[2].seconds;
    std::printf("OCRmyPDF (its defaults, after img2pdf): %.1f s, its largest process's peak %.0f MiB\n",
                peerSeconds, peerMiB);
    std::printf("searchable export: ours %.1fx faster than OCRmyPDF, peak %.2fx its largest process's\n",
                peerSeconds / ourExport, peak / peerMiB);
    return 0;
}
