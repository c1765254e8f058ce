#include "ImageLoading.h"

#include "PngReader.h"
#include "RegularFile.h"

#include <QImageReader>
#include <cstring>
#include <mutex>

namespace glintfold::ImageLoading {

QImage read(QImageReader& reader, qint64 maxPixels) {
    // Qt's own limit, process-wide, is lifted to what our bound allows (at 8 bytes a pixel, the
    // widest format a reader makes); every read of ours checks the size first.
    static std::once_flag lifted;
    std::call_once(lifted, [] {
        QImageReader::setAllocationLimit(int(
            std::max<qint64>(QImageReader::allocationLimit(), ImageLoading::maxPixels * 8 / (1024 * 1024))));
    });
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    return reader.read();
}

QImage read(const QString& path, qint64 maxPixels) {
    QImageReader reader(path);
    return read(reader, maxPixels);
}

namespace {

// An 8-bit grey or RGB PNG without colour chunks, turned grey a few rows at a time by Qt's own
// conversion (from the RGB32 image its reader would make), so the result is the same to the byte.
QImage plainPngInGrey(PngReader& png) {
    const PngHeader& h = png.header();
    QImage grey(int(h.width), int(h.height), QImage::Format_Grayscale8);
    if (grey.isNull())
        return {};
    constexpr int batch = 32;
    QImage colour;
    if (h.colourType == 2)
        colour = QImage(int(h.width), batch, QImage::Format_RGB32);
    int filled = 0, firstRow = 0;
    const auto flush = [&] {
        const QImage rows = filled == batch ? colour : colour.copy(0, 0, colour.width(), filled);
        const QImage converted = rows.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < filled; ++y)
            std::memcpy(grey.scanLine(firstRow + y), converted.constScanLine(y), std::size_t(h.width));
        firstRow += filled;
        filled = 0;
    };
    const PngReader::RowSink sink = [&](int, std::uint32_t row, const std::uint8_t* bytes) {
        if (h.colourType == 0) {
            std::memcpy(grey.scanLine(int(row)), bytes, h.width);
            return true;
        }
        auto* out = reinterpret_cast<QRgb*>(colour.scanLine(filled));
        for (std::uint32_t x = 0; x < h.width; ++x, bytes += 3)
            out[x] = qRgb(bytes[0], bytes[1], bytes[2]);
        if (++filled == batch)
            flush();
        return true;
    };
    if (!png.readImage(&sink))
        return {};
    if (filled > 0)
        flush();
    return grey;
}

} // namespace

QImage readGrey(const QString& path, qint64 maxPixels) {
    if (std::optional<RegularFile> file = RegularFile::open(path)) {
        PngReader png(*file);
        if (png.readHeader(maxPixels)) {
            const PngHeader& h = png.header();
            if (!h.interlaced && h.bitDepth == 8 && (h.colourType == 0 || h.colourType == 2) &&
                png.transparency().isEmpty() && !png.describesColours())
                if (QImage grey = plainPngInGrey(png); !grey.isNull())
                    return grey;
        }
    }
    return read(path, maxPixels).convertToFormat(QImage::Format_Grayscale8);
}

} // namespace glintfold::ImageLoading
