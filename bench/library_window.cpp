// The library window with 2,000 captures of 3840 × 2160: how long until a screen of thumbnails
// shows (cold: an empty thumbnail cache; warm: the thumbnails cached, in a new engine and window, in
// the window opened again, and in new cells after scrolling back), how many cells the grid builds
// after a scroll, and the time of each frame while a capture is dragged across the grid. Run it on an X
// server (bench: with-xvfb.sh); it needs no display of its own otherwise. The window itself has no peer that
// shows this archive; its figures stand against the targets (1 s cold, 100 ms warm, 16 ms a frame). The
// thumbnail decoding inside it is measured against Qt's own image reader.
#include "BenchSupport.h"
#include "ImageWriter.h"
#include "LibraryScreen.h"
#include "ModelFixture.h"
#include "PngThumbnail.h"
#include "QuickItems.h"
#include "ThumbnailCache.h"
#include "ViewModel.h"
#include "WindowCoordinator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <functional>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Glintfold_UiPlugin)

using namespace glintfold;
using bench::msUntilFirstScreen;
using test::all;
using namespace Qt::StringLiterals;

namespace {

constexpr int captureCount = 2000;
constexpr int distinctPictures = 16;

// 2,000 capture files: a few distinct 4K screens, hard-linked under every name (the thumbnail
// cache keys by path, so each name is decoded on its own), made once and kept in /tmp.
QString prepareFolder() {
    const QString folder = u"/tmp/glintfold-bench-library-window-2"_s;
    const QString last = folder + u"/capture-%1.png"_s.arg(captureCount, 4, 10, QChar(u'0'));
    if (QFile::exists(last))
        return folder;
    QDir().mkpath(folder + u"/pictures"_s);
    QImage base = bench::desktopFixture();
    if (base.isNull())
        base = bench::editorScreen();
    for (int i = 0; i < distinctPictures; ++i) {
        // The desktop screen with a coloured window of its own on each, so no two pictures are alike.
        QImage picture = base.convertToFormat(QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(QRect(200 + i * 180, 300 + i * 90, 1400, 900),
                         QColor::fromHsv(i * 360 / distinctPictures, 140, 230));
        painter.end();
        const auto png = ImageWriter::encode(picture, ImageFormat::png, 72, 0.9);
        QFile f(folder + u"/pictures/%1.png"_s.arg(i));
        if (!png || !f.open(QIODevice::WriteOnly) || f.write(png.value()) != png.value().size())
            qFatal("cannot write the fixture pictures");
    }
    for (int n = 1; n <= captureCount; ++n) {
        const QString target = folder + u"/pictures/%1.png"_s.arg(n % distinctPictures);
        const QString name = folder + u"/capture-%1.png"_s.arg(n, 4, 10, QChar(u'0'));
        if (::link(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) != 0)
            qFatal("cannot link the captures");
    }
    return folder;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = prepareFolder();

    {
        // One thumbnail of a 4K capture: the fast path against Qt's image reader (what a Qt program
        // would use), both at 640 pixels.
        const QString path = folder + u"/capture-0001.png"_s;
        const double ours = bench::medianMs(7, [&] {
            std::optional<RegularFile> file = RegularFile::open(path);
            (void)PngThumbnail::decode(*file, 640, qint64(1) << 28);
        });
        const double qt = bench::medianMs(7, [&] {
            QImageReader reader(path);
            reader.setScaledSize(QSize(640, 360));
            (void)reader.read();
        });
        std::printf("one 640-pixel thumbnail of a 4K PNG: %.1f ms vs QImageReader %.1f ms (%.1fx faster)\n",
                    ours, qt, qt / ours);
    }

    test::ModelFixture fixture([&](AppSettings& s) { s.saveDirectoryPath = folder; });
    AppModel& model = fixture.make();
    QElapsedTimer reload;
    reload.start();
    model.reload();
    std::printf("library of %lld captures of 3840 × 2160 loaded in %.1f ms\n",
                qlonglong(model.items().size()), reload.nsecsElapsed() / 1e6);
    ViewModel views(model, fixture.prefs);
    const auto thumbnails = [](const QString& path, int maxPixel, bool onScreen) {
        return ThumbnailCache::shared().image(path, maxPixel, onScreen);
    };

    auto windows = std::make_unique<WindowCoordinator>(
        WindowCoordinator::ModelHooks{&model, &views, thumbnails, {}, {}}, fixture.prefs);
    const double cold = msUntilFirstScreen(*windows, [&] { windows->showLibrary(); });
    std::printf("first screen of thumbnails, cold (empty cache, QML loaded now): %.0f ms  (target < 1000)\n",
                cold);
    windows.reset();
    windows = std::make_unique<WindowCoordinator>(
        WindowCoordinator::ModelHooks{&model, &views, thumbnails, {}, {}}, fixture.prefs);
    const double remade = msUntilFirstScreen(*windows, [&] { windows->showLibrary(); });
    std::printf("first screen of thumbnails, warm, a new engine and window:  %.0f ms  (target < 100)\n",
                remade);
    // What the running program does when the library is opened again: the window is kept.
    windows->libraryWindow()->hide();
    QTest::qWait(100);
    const double reopened = msUntilFirstScreen(*windows, [&] { windows->showLibrary(); });
    std::printf("first screen of thumbnails, warm, the window opened again: %.0f ms  (target < 100)\n",
                reopened);

    QQuickWindow* w = windows->libraryWindow();
    // The grid's area holds the scrolling view.
    QQuickItem* grid = all(w, u"grid"_s).value(0)->property("view").value<QQuickItem*>();
    if (!grid)
        qFatal("the library has no scrolling grid");
    const int builtAtTop = int(all(w, u"cellSlot"_s).size());
    const double middle = msUntilFirstScreen(
        *windows, [&] { grid->setProperty("contentY", grid->property("contentHeight").toDouble() / 2); });
    if (grid->property("contentY").toDouble() < grid->height())
        qFatal("the grid did not scroll");
    std::printf("cells built: %d at the top, %lld after scrolling to the middle, of %d captures\n",
                builtAtTop, qlonglong(all(w, u"cellSlot"_s).size()), captureCount);
    std::printf("a screen scrolled to, cold:                              %.0f ms  (target < 1000)\n",
                middle);
    // Back to the top: new cells, their thumbnails in the cache.
    const double back = msUntilFirstScreen(*windows, [&] { grid->setProperty("contentY", -20.0); });
    std::printf("first screen of thumbnails, warm, scrolled back to:      %.0f ms  (target < 100)\n", back);
    QTest::qWait(300);

    // A drag across the first row and back, one pointer move per frame: the time from each move
    // to the frame that shows it.
    QList<QQuickItem*> slots = all(w, u"cellSlot"_s);
    std::sort(slots.begin(), slots.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->property("index").toInt() < b->property("index").toInt();
    });
    const auto centre = [&](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 3)).toPoint();
    };
    const QPoint from = centre(slots[0]);
    const QPoint to = centre(slots[3]);
    QElapsedTimer frame;
    bool swapped = false;
    QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] { swapped = true; });
    // Across the first row and back, one pointer move per frame: the time from each move to the
    // frame that shows it.
    const auto sweep = [&](bool dragging) {
        std::vector<double> frames;
        if (dragging)
            QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 120; ++step) {
            const double t = step <= 60 ? step / 60.0 : (120 - step) / 60.0;
            swapped = false;
            frame.start();
            QTest::mouseMove(w, from + (to - from) * t + QPoint(0, step % 2));
            while (!swapped && frame.elapsed() < 500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            frames.push_back(frame.nsecsElapsed() / 1e6);
        }
        if (dragging)
            QTest::mouseRelease(w, Qt::LeftButton, {}, from);
        std::sort(frames.begin(), frames.end());
        std::printf("%s, %zu frames: median %.1f ms, 95th %.1f ms, worst %.1f ms  (target < 16)\n",
                    dragging ? "drag across the grid" : "hover across the grid", frames.size(),
                    frames[frames.size() / 2], frames[frames.size() * 95 / 100], frames.back());
    };
    sweep(true);
    std::printf("scene graph: %s\n",
                qPrintable(QQuickWindow::sceneGraphBackend().isEmpty() ? u"default (OpenGL)"_s
                                                                       : QQuickWindow::sceneGraphBackend()));
    std::printf("peak resident memory: %.0f MiB\n", bench::peakResidentMiB());
    return 0;
}
