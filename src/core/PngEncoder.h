#pragma once

#include <QByteArray>
#include <QImage>

namespace glintfold {

// The PNG encoder: RGB (or RGBA for images with alpha), 8 bits per channel, each row filtered with None
// when it has at most 256 colours and Paeth otherwise, deflated by libdeflate at level 6 in strips on
// every core, joined into one zlib stream.
namespace PngEncoder {
[[nodiscard]] QByteArray encode(const QImage& image, double dpi, int strips = 0);
} // namespace PngEncoder

} // namespace glintfold
