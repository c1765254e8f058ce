#pragma once

#include "PngReader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// Reads what PDF export needs to know about an image file, and proves that the file really decodes,
// without keeping its pixels: a PNG is read to its end by the streaming reader (every checksum, every
// row's filter type, the exact amount of data); a JPEG is entropy-decoded at 1/8 scale with every
// warning counted as damage, in bounded memory.
namespace glintfold::ImageProbe {

// Larger images are refused before anything is decoded (decompression bombs).
inline constexpr std::int64_t maxPixels = std::int64_t(1) << 28;
// What libjpeg may allocate for one JPEG (a progressive one keeps every coefficient).
inline constexpr long maxJpegMemory = 256L << 20;

enum class Embedding {
    pngData,  // the PNG's IDAT bytes as they are, with the PNG predictors
    jpegData, // the JPEG file as it is
    decoded,  // decoded and stored again losslessly (interlaced, alpha, transparency)
};

struct Probe {
    QString path;
    std::int64_t size = 0; // of the file
    std::uint32_t crc = 0; // of the whole file (JPEG); a PNG's chunks carry their own
    Embedding embedding = Embedding::decoded;
    int width = 0;
    int height = 0;
    double dpi = 72; // horizontal
    // PNG
    int bitDepth = 8;
    int colourType = 2;
    bool interlaced = false;
    QByteArray palette; // RGB triples
    QList<PngReader::ByteRange> imageData;
    bool hasAlpha = false; // an alpha channel or a transparent colour
    // JPEG
    int components = 3;
    bool invertedCmyk = false;
};

// None when the file is missing, not a regular file, not a PNG or JPEG, damaged, truncated or too
// large; or when it could not be opened for want of file handles or memory, which `shortage` (where
// given) then holds as an errno, since that is no fault of the file.
[[nodiscard]] std::optional<Probe> probe(const QString& path, int* shortage = nullptr);

} // namespace glintfold::ImageProbe
