#pragma once

#include "AppSettings.h"
#include "FileWriting.h"
#include "Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <variant>

namespace glintfold {

enum class ImageWriteError { encodingFailed };

// Encodes captures. The pixels are written as they are (no scaling, no colour conversion) and the
// resolution is recorded: PNG pHYs in pixels per metre, JPEG JFIF density in dots per inch.
namespace ImageWriter {

// The dpi recorded for a requested dpi: the value when finite and positive, else 72.
[[nodiscard]] double recordedDpi(double dpi);

[[nodiscard]] Result<QByteArray, ImageWriteError> encode(const QImage& image, ImageFormat format, double dpi,
                                                         double jpegQuality);

} // namespace ImageWriter

// The PNG encoder: RGB (or RGBA for images with alpha), 8 bits per channel, each row filtered with None
// when it has at most 256 colours and Paeth otherwise, deflated by libdeflate at level 6 in strips on
// every core, joined into one zlib stream.
namespace PngEncoder {
[[nodiscard]] QByteArray encode(const QImage& image, double dpi, int strips = 0);
} // namespace PngEncoder

// The JPEG encoder: libjpeg-turbo, BGRX input without conversion, JFIF density in dots per inch.
namespace JpegEncoder {
[[nodiscard]] QByteArray encode(const QImage& image, double dpi, int quality);
} // namespace JpegEncoder

} // namespace glintfold
