/*
 * Makes the files, in-memory files and pictures that tests work on, and reads files and colours
 * back. The pictures depend only on their arguments, so a test can draw the same one again to
 * compare. writeFile reports errors through Qt Test, whereas readFile returns no bytes for a file
 * it cannot open.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTest>
#include <sys/mman.h>
#include <unistd.h>

namespace glintfold::test {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // On failure the macro returns from this function only; the calling test goes on unless it
    // checks.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

void touchAll(const QString& folder, const QStringList& names) {
    for (const QString& name : names)
        writeFile(folder + u'/' + name);
}

QStringList entriesOf(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorted again by character code, so "B" comes before "a" whatever order QDir gave.
    names.sort();
    return names;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QImage screenLikeImage(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    image.fill(QColor(0x20, 0x40, 0x80));
    QPainter p(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(250, 120, 30));
    gradient.setColorAt(1, QColor(20, 200, 160));
    p.fillRect(QRect(0, 0, width / 2, height / 2), gradient);
    // Subtracting the half covers odd sizes: a width of 5 starts at 2 and spans 3.
    p.fillRect(QRect(width / 2, height / 2, width - width / 2, height - height / 2), Qt::white);
    p.setPen(Qt::black);
    for (int y = height / 2 + 3; y < height; y += 7)
        for (int x = width / 2 + 2; x < width; x += 5)
            p.drawPoint(x, y);
    p.end();
    return image;
}

QImage noiseImage(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The unsigned product wraps at 32 bits. The shift drops the low eight bits, the least
            // random of such a generator, and leaves 24 for red, green and blue under an opaque
            // alpha.
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (seed >> 8);
        }
    }
    return image;
}

MemoryFile::MemoryFile(const QByteArray& bytes)
    : m_fd(::memfd_create("test", MFD_CLOEXEC)) {
    // A short write counts as failure as well: the descriptor is closed and set to -1, so the
    // destructor does not close it again.
    if (m_fd >= 0 && ::write(m_fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
        ::close(m_fd);
        m_fd = -1;
    }
}

MemoryFile::~MemoryFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

QString MemoryFile::path() const {
    // "self" is the process that opens the path, so it leads to this file only within this
    // process.
    return QStringLiteral("/proc/self/fd/") + QString::number(m_fd);
}

QColor filledWith(const QImage& image, const QList<QColor>& colours) {
    const QColor first = image.pixelColor(0, 0);
    for (const QColor& colour : colours) {
        QImage swatch(1, 1, QImage::Format_RGB32);
        swatch.fill(colour);
        // The first match in the list wins, so of two colours with the same grey the earlier is
        // returned for a grey picture.
        if (first.rgb() == colour.rgb() ||
            (image.format() == QImage::Format_Grayscale8 &&
             swatch.convertToFormat(QImage::Format_Grayscale8).pixelColor(0, 0).rgb() == first.rgb()))
            return colour;
    }
    return {};
}

} // namespace glintfold::test
