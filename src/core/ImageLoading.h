#pragma once

#include <QImage>
#include <QString>

class QImageReader;

// Whole pictures read with Qt's readers, under a bound of our own.
//
// Qt 6.4's image reader refuses any picture that needs more than 128 MiB (QImageReader::allocationLimit):
// a portal's capture of a 4K monitor beside a HiDPI laptop (10240 × 4320) or a tall capture
// (1920 × 20000) is larger. Our bound is the picture's pixel count, read from its header before
// anything is decoded, so a file that claims a huge size (a decompression bomb) is still refused.
namespace glintfold::ImageLoading {

// 2^27 pixels (512 MiB as 32-bit pixels): three 4K monitors side by side at scale 2 fit.
inline constexpr qint64 maxPixels = qint64(1) << 27;

// The picture, or a null image when it cannot be read or has more than `maxPixels` pixels.
[[nodiscard]] QImage read(QImageReader& reader, qint64 maxPixels = ImageLoading::maxPixels);
[[nodiscard]] QImage read(const QString& path, qint64 maxPixels = ImageLoading::maxPixels);

// The picture in grey (QImage::Format_Grayscale8), exactly as read(path) converted to it, or a null
// image. A capture (an 8-bit grey or RGB PNG) never exists in colour in memory: its rows are turned
// grey as they are inflated, so reading a 4K page for its text holds 8 MB, not 41.
[[nodiscard]] QImage readGrey(const QString& path, qint64 maxPixels = ImageLoading::maxPixels);

} // namespace glintfold::ImageLoading
