#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// Reads what PDF export needs to know about an image file, and proves that the file really decodes,
// without keeping its pixels: a PNG's chunks are CRC-checked and its image data inflated in a small
// window; a JPEG is entropy-decoded at 1/8 scale with every warning counted as damage.
namespace glintfold::ImageProbe {

// Larger images are refused before anything is decoded (decompression bombs).
inline constexpr std::int64_t maxPixels = std::int64_t(1) << 28;

enum class Embedding {
    pngData,  // the PNG's IDAT bytes as they are, with the PNG predictors
    jpegData, // the JPEG file as it is
    decoded,  // decoded and stored again losslessly (interlaced, alpha, transparency)
};

struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct ByteRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::uint32_t crc = 0; // of the chunk the range belongs to (type and data)
};

struct Probe {
    QString path;
    FileStamp stamp;
    Embedding embedding = Embedding::decoded;
    int width = 0;
    int height = 0;
    double dpi = 72; // horizontal
    // PNG
    int bitDepth = 8;
    int colourType = 2;
    QByteArray palette; // RGB triples
    QList<ByteRange> imageData;
    bool hasAlpha = false; // an alpha channel or a transparent colour
    // JPEG
    int components = 3;
    bool invertedCmyk = false;
};

// None when the file is missing, not a PNG or JPEG, damaged, truncated or too large.
[[nodiscard]] std::optional<Probe> probe(const QString& path);

// The size and modification time of a file now; none when it is gone.
[[nodiscard]] std::optional<FileStamp> stampOf(const QString& path);

} // namespace glintfold::ImageProbe
