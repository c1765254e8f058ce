/*
 * Provides the pictures the benchmarks work on and the process's memory peak. One picture comes
 * from an external script and stays in the temporary folder, so later calls just load it; the
 * other is painted in memory from a fixed seed. Painting text needs a QGuiApplication to exist
 * first.
 */
#include "BenchSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace glintfold::bench {

QImage desktopFixture() {
    const QString cached = QDir::temp().filePath(u"glintfold-bench-desktop.png"_s);
    // The file's presence alone decides, so a changed script has no effect until the cached
    // picture is deleted.
    if (!QFileInfo::exists(cached)) {
        const QString script = QStringLiteral(GLINTFOLD_FIXTURES_DIR) + u"/make-desktop.sh"_s;
        if (!QFileInfo::exists(script) || QProcess::execute(u"sh"_s, {script, cached}) != 0)
            return {};
    }
    // An unreadable file gives a null image, which stays null through the conversion, so callers
    // need one check for every failure.
    return QImage(cached).convertToFormat(QImage::Format_RGB32);
}

QImage editorScreen() {
    QImage image(3840, 2160, QImage::Format_RGB32);
    image.fill(QColor(0x1e, 0x1e, 0x1e));
    QPainter p(&image);
    p.fillRect(0, 0, 520, 2160, QColor(0x25, 0x25, 0x26));   // side bar
    p.fillRect(0, 2110, 3840, 50, QColor(0x00, 0x7a, 0xcc)); // status bar
    QFont font(u"DejaVu Sans Mono"_s);
    font.setPixelSize(26);
    p.setFont(font);
    const QColor colours[] = {QColor(0x9c, 0xdc, 0xfe), QColor(0xce, 0x91, 0x78), QColor(0x56, 0x9c, 0xd6),
                              QColor(0xd4, 0xd4, 0xd4), QColor(0x6a, 0x99, 0x55), QColor(0xdc, 0xdc, 0xaa)};
    const char* words[] = {"const",
                           "auto",
                           "return",
                           "QString",
                           "folder",
                           "capture",
                           "if",
                           "(",
                           ")",
                           "{",
                           "}",
                           "for",
                           "names",
                           "=",
                           "::",
                           "items",
                           "order",
                           "0x1f",
                           "// 캡처 보관함",
                           "true"};
    quint32 seed = 7;
    for (int line = 0; line < 75; ++line) {
        int x = 560 + (line % 7) * 40;
        p.setPen(QColor(0x85, 0x85, 0x85));
        p.drawText(530 - 80, 40 + line * 28, QString::number(line + 1));
        for (int w = 0; w < 14 && x < 3700; ++w) {
            // Unsigned arithmetic wraps, so the sequence repeats exactly on each run. From seed 7
            // the first value is 1025555898: bits from 8 up give colour 3, bits from 16 up give
            // word 8, a closing bracket.
            seed = seed * 1664525u + 1013904223u;
            p.setPen(colours[(seed >> 8) % 6]);
            const QString word = QString::fromUtf8(words[(seed >> 16) % 20]);
            p.drawText(x, 40 + line * 28, word);
            x += p.fontMetrics().horizontalAdvance(word) + 16;
        }
    }
    return image;
}

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB. It is a high-water mark that does not fall when memory is
    // freed.
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace glintfold::bench
