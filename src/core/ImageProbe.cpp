#include "ImageProbe.h"

#include "DeflateScan.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <libdeflate.h>
#include <sys/stat.h>

namespace glintfold::ImageProbe {

namespace {

constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool withinLimits(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= (1 << 24) && height <= (1 << 24) &&
           width * height <= maxPixels;
}

// PNG image data is one zlib stream across the IDAT chunks. It must decode to exactly one filter byte
// plus the packed pixels of every row. Walking the stream's symbols proves that without producing the
// pixels (a 4K capture would be 25 MB); the chunk CRCs already vouch for the bytes themselves.
bool imageDataDecodes(const QByteArray& stream, std::int64_t rowBytes, std::int64_t rows) {
    const auto* d = reinterpret_cast<const std::uint8_t*>(stream.constData());
    if (stream.size() < 6)
        return false;
    const bool deflate = (d[0] & 0x0F) == 8 && (d[0] >> 4) <= 7;
    const bool checked = ((d[0] << 8) | d[1]) % 31 == 0;
    const bool presetDictionary = d[1] & 0x20;
    if (!deflate || !checked || presetDictionary)
        return false;
    const std::uint64_t expected = std::uint64_t(rowBytes) * std::uint64_t(rows);
    const auto end = DeflateScan::scan(d + 2, std::size_t(stream.size() - 2), expected);
    // The Adler-32 must follow the deflate data.
    return end && end->decodedSize == expected && (end->endBit + 7) / 8 + 4 <= std::size_t(stream.size() - 2);
}

bool validBitDepth(int colourType, int depth) {
    switch (colourType) {
    case 0: // grey
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: // palette
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default: // RGB, grey with alpha, RGBA
        return depth == 8 || depth == 16;
    }
}

bool decodesWithQt(const QString& path, int width, int height) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    if (reader.size() != QSize(width, height))
        return false;
    return !reader.read().isNull();
}

std::optional<Probe> probePng(QFile& file, Probe p) {
    unsigned char header[8];
    bool sawHeader = false, sawEnd = false, hasTransparency = false, interlaced = false;
    std::int64_t rowBytes = 0;
    QByteArray buffer, imageData;
    while (!sawEnd) {
        if (file.read(reinterpret_cast<char*>(header), 8) != 8)
            return std::nullopt; // truncated: no IEND
        const std::uint32_t length = qFromBigEndian<std::uint32_t>(header);
        if (length > 0x7FFFFFFFu || std::int64_t(length) > file.size() - file.pos())
            return std::nullopt;
        const std::int64_t dataOffset = file.pos();
        const QByteArrayView type(reinterpret_cast<const char*>(header + 4), 4);
        std::uint32_t crc = libdeflate_crc32(0, header + 4, 4);

        if (!sawHeader && type != "IHDR")
            return std::nullopt;
        // Read the data in pieces; IDAT pieces go straight into the inflate check.
        std::int64_t left = length;
        const bool keep = type != "IDAT";
        QByteArray kept;
        while (left > 0) {
            buffer.resize(qsizetype(std::min<std::int64_t>(left, 256 * 1024)));
            if (file.read(buffer.data(), buffer.size()) != buffer.size())
                return std::nullopt;
            const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.constData());
            crc = libdeflate_crc32(crc, bytes, std::size_t(buffer.size()));
            (keep ? kept : imageData) += buffer;
            left -= buffer.size();
        }
        unsigned char stored[4];
        if (file.read(reinterpret_cast<char*>(stored), 4) != 4 ||
            qFromBigEndian<std::uint32_t>(stored) != crc)
            return std::nullopt;

        if (type == "IHDR") {
            if (sawHeader || kept.size() != 13)
                return std::nullopt;
            const auto* d = reinterpret_cast<const unsigned char*>(kept.constData());
            p.width = int(qFromBigEndian<std::uint32_t>(d));
            p.height = int(qFromBigEndian<std::uint32_t>(d + 4));
            if (!withinLimits(qFromBigEndian<std::uint32_t>(d), qFromBigEndian<std::uint32_t>(d + 4)))
                return std::nullopt; // refused before any decoding
            p.bitDepth = d[8];
            p.colourType = d[9];
            interlaced = d[12] == 1;
            if (d[10] != 0 || d[11] != 0 || d[12] > 1)
                return std::nullopt;
            static constexpr int channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
            if (p.colourType > 6 || channelsOf[p.colourType] == 0)
                return std::nullopt;
            const std::int64_t bitsPerPixel = std::int64_t(channelsOf[p.colourType]) * p.bitDepth;
            if (!validBitDepth(p.colourType, p.bitDepth))
                return std::nullopt;
            rowBytes = 1 + (std::int64_t(p.width) * bitsPerPixel + 7) / 8;
            sawHeader = true;
        } else if (type == "PLTE") {
            p.palette = kept;
        } else if (type == "tRNS") {
            hasTransparency = true;
        } else if (type == "pHYs" && kept.size() == 9 && kept.at(8) == 1) {
            const std::uint32_t perMetre = qFromBigEndian<std::uint32_t>(kept.constData());
            if (perMetre > 0) {
                // pHYs holds whole pixels per metre, so 144 dpi is stored as 5669 and reads back as
                // 143.9926. When the value is exactly what a whole dpi turns into, that dpi is meant.
                const double exact = perMetre * 0.0254, whole = std::round(exact);
                p.dpi = whole > 0 && std::lround(whole / 0.0254) == long(perMetre) ? whole : exact;
            }
        } else if (type == "IDAT") {
            p.imageData.append(ByteRange{dataOffset, length, crc});
        } else if (type == "IEND") {
            sawEnd = true;
        }
    }
    if (p.imageData.isEmpty())
        return std::nullopt;

    const bool alpha = p.colourType == 4 || p.colourType == 6;
    const bool palette = p.colourType == 3;
    if (palette && (p.palette.isEmpty() || p.palette.size() % 3 != 0))
        return std::nullopt;
    p.hasAlpha = alpha || hasTransparency;
    if (interlaced || p.hasAlpha) {
        // Pixels that PDF cannot take as they are: prove they decode; they are stored again at write time.
        p.embedding = Embedding::decoded;
        return decodesWithQt(p.path, p.width, p.height) ? std::optional(p) : std::nullopt;
    }
    if (!imageDataDecodes(imageData, rowBytes, p.height))
        return std::nullopt;
    p.embedding = Embedding::pngData;
    return p;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool damaged = false;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void onJpegMessage(j_common_ptr info, int level) {
    if (level < 0) // a warning: corrupt data, premature end of data, ...
        reinterpret_cast<JpegErrors*>(info->err)->damaged = true;
}

std::optional<Probe> probeJpeg(const QString& path, Probe p) {
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return std::nullopt;
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onJpegError;
    errors.manager.emit_message = onJpegMessage;
    JSAMPARRAY rows = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, JPEG_APP0 + 14, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || errors.damaged ||
        !withinLimits(info.image_width, info.image_height))
        onJpegError(reinterpret_cast<j_common_ptr>(&info));
    p.width = int(info.image_width);
    p.height = int(info.image_height);
    p.components = info.num_components;
    if (p.components != 1 && p.components != 3 && p.components != 4)
        onJpegError(reinterpret_cast<j_common_ptr>(&info));
    // Adobe's CMYK JPEGs store inverted ink values.
    p.invertedCmyk = p.components == 4 && info.saw_Adobe_marker;
    if (info.saw_JFIF_marker && info.X_density > 0) {
        if (info.density_unit == 1)
            p.dpi = info.X_density;
        else if (info.density_unit == 2)
            p.dpi = info.X_density * 2.54;
    }
    // Every coefficient is entropy-decoded even at 1/8 scale, so damage anywhere shows.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                     info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    const bool damaged = errors.damaged;
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    if (damaged)
        return std::nullopt;
    p.embedding = Embedding::jpegData;
    return p;
}

} // namespace

std::optional<FileStamp> stampOf(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{std::int64_t(st.st_size),
                     std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<Probe> probe(const QString& path) {
    const auto stamp = stampOf(path);
    if (!stamp)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Probe p;
    p.path = path;
    p.stamp = *stamp;
    unsigned char magic[8] = {};
    const qint64 n = file.read(reinterpret_cast<char*>(magic), 8);
    if (n == 8 && std::memcmp(magic, pngSignature, 8) == 0)
        return probePng(file, p);
    if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        file.close();
        return probeJpeg(path, p);
    }
    return std::nullopt;
}

} // namespace glintfold::ImageProbe
