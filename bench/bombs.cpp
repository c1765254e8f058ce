// Decompression bombs in the library: eight PNGs of 16000 × 16000 pixels (under a megabyte each on
// disk, 768 MB each decoded) get their thumbnails from the library's thumbnail cache, all at once as
// the grid asks for them. Peak resident memory against Qt's own image reader making one such
// thumbnail (what a Qt program would use), in a child process of its own.
// Usage: bench_bombs
#include "BenchSupport.h"
#include "ImageFiles.h"
#include "ThumbnailCache.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// Peak resident memory of a child that runs `job`, in MiB.
template<typename F> double peakOfChild(F job) {
    const pid_t child = ::fork();
    if (child == 0) {
        job();
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("(the child ended with status %d)\n", status);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    const QString first = dir.filePath(u"bomb-1.png"_s);
    std::printf("writing a 16000 × 16000 PNG ...\n");
    if (!test::writeBlankPng(first, 16000, 16000))
        return 1;
    QStringList bombs{first};
    for (int i = 2; i <= 8; ++i) {
        bombs << dir.filePath(u"bomb-%1.png"_s.arg(i));
        QFile::copy(first, bombs.last());
    }
    std::printf("%lld bytes on disk each, %lld bytes decoded\n", qlonglong(QFileInfo(first).size()),
                16000LL * 16000 * 3);

    const double ours = peakOfChild([&] {
        QElapsedTimer timer;
        timer.start();
        QList<QFuture<QImage>> thumbnails;
        for (const QString& path : bombs)
            thumbnails << ThumbnailCache::shared().image(path, 190);
        int made = 0;
        for (auto& t : thumbnails)
            made += t.result().isNull() ? 0 : 1;
        std::printf("Glintfold: %d of 8 thumbnails in %.2f s\n", made, timer.nsecsElapsed() / 1e9);
    });
    const double qt = peakOfChild([&] {
        QElapsedTimer timer;
        timer.start();
        QImageReader::setAllocationLimit(0); // Qt refuses images over 256 MB by default
        QImageReader reader(first);
        reader.setScaledSize(QSize(190, 190));
        const bool made = !reader.read().isNull();
        std::printf("QImageReader (scaled read): %s one thumbnail in %.2f s\n",
                    made ? "made" : "failed to make", timer.nsecsElapsed() / 1e9);
    });
    std::printf(
        "peak resident memory of the work: Glintfold %.0f MiB for eight at once, QImageReader %.0f MiB "
        "for one (target: < 300 MiB for eight)\n",
        ours, qt);
    return 0;
}
