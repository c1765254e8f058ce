/*
 * Compresses an image to JPEG in memory with libjpeg, whose fatal errors jump back to a cleanup
 * branch that returns an empty array.
 */
#include "JpegEncoder.h"

#include "JpegErrors.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace glintfold {

QByteArray JpegEncoder::encode(const QImage& image, double dpi, int quality) {
    if (image.isNull())
        return {};
    const QImage rgb =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);

    jpeg_compress_struct info;
    JpegErrors errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = errors.install();
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 4;
    // RGB32 pixels are 0xffRRGGBB words: B, G, R, X in memory on little-endian machines.
    info.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    // The defaults depend on the input colour space, so that is set first; they also reset quality
    // and density, so those follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    info.write_JFIF_header = TRUE;
    info.density_unit = 1; // dots per inch
    // JFIF holds a density in 16 bits: 0.3 rounds to 0 and becomes 1, 70000 becomes 65535.
    const auto density = UINT16(std::clamp(std::lround(dpi), 1L, 65535L));
    info.X_density = density;
    info.Y_density = density;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last bytes and sets the final size, so the copy must come after it.
    // Destroying the compressor does not release the output buffer, hence the separate free.
    jpeg_finish_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace glintfold
