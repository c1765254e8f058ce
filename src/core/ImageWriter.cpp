/*
 * Hands a capture to the PNG or JPEG encoder with a usable dpi and quality, and turns an encoder's
 * empty result into an error.
 */
#include "ImageWriter.h"

#include "JpegEncoder.h"
#include "PngEncoder.h"

#include <cmath>

namespace glintfold {

double ImageWriter::recordedDpi(double dpi) {
    return std::isfinite(dpi) && dpi > 0 ? dpi : 72.0;
}

Result<QByteArray, ImageWriteError> ImageWriter::encode(const QImage& image, ImageFormat format, double dpi,
                                                        double jpegQuality) {
    if (image.isNull())
        return ImageWriteError::encodingFailed;
    const double recorded = recordedDpi(dpi);
    QByteArray bytes;
    if (format == ImageFormat::png) {
        bytes = PngEncoder::encode(image, recorded);
    } else {
        // A quality that is not finite becomes 0.9, passed on as 90; 0.004 rounds to 0 and is
        // raised to 1, libjpeg's lowest.
        const double q = std::isfinite(jpegQuality) ? std::clamp(jpegQuality, 0.0, 1.0) : 0.9;
        bytes = JpegEncoder::encode(image, recorded, std::max(1, int(std::lround(q * 100))));
    }
    if (bytes.isEmpty())
        return ImageWriteError::encodingFailed;
    return bytes;
}

} // namespace glintfold
