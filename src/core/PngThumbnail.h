#pragma once

#include <QByteArrayView>
#include <QImage>
#include <optional>

// Thumbnails of screen captures, fast: the library shows dozens of 4K PNGs at once, and a general
// decoder spends most of its time inflating with zlib and then building a full-size image only to
// shrink it. Here the pixel data is inflated in one go with libdeflate and each row, as it is
// unfiltered, is added into the averages of the thumbnail's pixels, so no full-size image is made.
namespace glintfold::PngThumbnail {

// The image (8-bit grey or RGB, not interlaced, the kind of PNG screen captures are) scaled by area
// averaging so that its larger side is at most maxPixel; none for any other PNG (palette, alpha,
// 16 bits, interlaced, an orientation chunk) or for damaged data, so the caller falls back to a
// general decoder. `maxPixels` bounds the source size (decompression bombs).
[[nodiscard]] std::optional<QImage> decode(QByteArrayView file, int maxPixel, qint64 maxPixels);

} // namespace glintfold::PngThumbnail
