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

} // namespace glintfold
