// Listing a capture folder of 5,000 files with an order file: the work of every library reload.
#include "BenchSupport.h"
#include "CaptureLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace glintfold;
using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    QTemporaryDir dir;
    QStringList order;
    for (int i = 1; i <= count; ++i) {
        const QString name = u"capture-%1.png"_s.arg(i, 4, 10, QChar(u'0'));
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        order.prepend(name); // the user reversed the order
    }
    // A few files the order file does not know, and a few it knows that are gone.
    for (int i = 0; i < 20; ++i)
        QFile(dir.filePath(u"new-%1.jpg"_s.arg(i))).open(QIODevice::WriteOnly);
    for (int i = 0; i < 20; ++i)
        order.append(u"gone-%1.png"_s.arg(i));
    if (!CaptureLibrary::saveOrder(order, dir.path()).ok())
        return 1;

    qsizetype listed = 0;
    const double ms = bench::medianMs(21, [&] { listed = CaptureLibrary::items(dir.path()).size(); });
    std::printf(
        "CaptureLibrary::items over %lld captures with an order file: %.2f ms median (target < 50 ms)\n",
        qlonglong(listed), ms);
    const QStringList names = CaptureLibrary::imageFilenames(dir.path());
    const double sortMs = bench::medianMs(21, [&] { (void)CaptureLibrary::naturalSorted(names); });
    std::printf("  of which the natural sort of %lld names: %.2f ms\n", qlonglong(names.size()), sortMs);
    return 0;
}
