#pragma once

#include <QByteArray>
#include <QImage>

namespace glintfold {

// The JPEG encoder: libjpeg-turbo, BGRX input without conversion, JFIF density in dots per inch.
namespace JpegEncoder {
[[nodiscard]] QByteArray encode(const QImage& image, double dpi, int quality);
} // namespace JpegEncoder

} // namespace glintfold
