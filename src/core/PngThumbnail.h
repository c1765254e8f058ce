#pragma once

#include "RegularFile.h"

#include <QImage>
#include <optional>

// Thumbnails of PNG files, fast and in bounded memory: the library shows dozens of 4K captures at
// once, and a general decoder inflates with zlib and builds a full-size image only to shrink it (a
// 16000 × 16000 PNG of under a megabyte would cost 800 MB). Here the rows stream out of the file and,
// as each is unfiltered, are added into the averages of the thumbnail's pixels.
namespace glintfold::PngThumbnail {

// Refused: a row this long would need more memory than a thumbnail deserves.
inline constexpr std::uint32_t maxWidth = 1u << 16;

// The image scaled by area averaging so that its larger side is at most maxPixel, its EXIF
// orientation applied; every kind of PNG (grey, RGB, palette, alpha, 1–16 bits, interlaced). None for
// a file that is not a PNG, is damaged, or has more than maxPixels pixels (decompression bombs).
[[nodiscard]] std::optional<QImage> decode(RegularFile& file, int maxPixel, qint64 maxPixels);

// The EXIF orientation (1–8) applied to an image.
[[nodiscard]] QImage oriented(const QImage& image, int orientation);

} // namespace glintfold::PngThumbnail
