#include "PngThumbnail.h"

#include <QSize>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <vector>

namespace glintfold {

namespace {

inline std::uint8_t paeth(int a, int b, int c) {
    const int p = b - c, q = a - c;
    const int pa = std::abs(p), pb = std::abs(q), pc = std::abs(p + q);
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes one row's filter in place; `prev` is the row above, already unfiltered (zeros for the
// first). False for an unknown filter type.
bool unfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prev, std::size_t n,
              std::size_t bpp) {
    switch (type) {
    case 0:
        return true;
    case 1:
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = std::uint8_t(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (std::size_t i = 0; i < n; ++i)
            row[i] = std::uint8_t(row[i] + prev[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < bpp; ++i)
            row[i] = std::uint8_t(row[i] + (prev[i] >> 1));
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = std::uint8_t(row[i] + ((row[i - bpp] + prev[i]) >> 1));
        return true;
    case 4:
        for (std::size_t i = 0; i < bpp; ++i)
            row[i] = std::uint8_t(row[i] + prev[i]);
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = std::uint8_t(row[i] + paeth(row[i - bpp], prev[i], prev[i - bpp]));
        return true;
    default:
        return false;
    }
}

struct Header {
    std::uint32_t width = 0, height = 0;
    std::size_t channels = 0; // 1 grey, 3 RGB
};

// The header and the concatenated pixel data, or none for anything but a plain 8-bit grey or RGB
// image. Chunk checksums are left to the inflater's own Adler-32 over the data that matters.
std::optional<Header> parse(QByteArrayView file, std::vector<std::uint8_t>& data) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::size_t size = std::size_t(file.size());
    if (size < 8 + 25 || std::memcmp(bytes, signature, 8) != 0)
        return std::nullopt;
    Header header;
    bool seenHeader = false, seenEnd = false;
    for (std::size_t at = 8; at + 12 <= size && !seenEnd;) {
        const std::uint32_t length = qFromBigEndian<std::uint32_t>(bytes + at);
        if (length > size - at - 12)
            return std::nullopt;
        const char* type = reinterpret_cast<const char*>(bytes + at + 4);
        const std::uint8_t* body = bytes + at + 8;
        if (!seenHeader) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13)
                return std::nullopt;
            header.width = qFromBigEndian<std::uint32_t>(body);
            header.height = qFromBigEndian<std::uint32_t>(body + 4);
            const std::uint8_t depth = body[8], colour = body[9];
            if (depth != 8 || (colour != 0 && colour != 2) || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return std::nullopt; // palette, alpha, other depths, interlacing: the general decoder
            header.channels = colour == 2 ? 3 : 1;
            seenHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            data.insert(data.end(), body, body + length);
        } else if (std::memcmp(type, "eXIf", 4) == 0) {
            return std::nullopt; // an orientation to apply
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            seenEnd = true;
        }
        at += 12 + std::size_t(length);
    }
    if (!seenEnd || data.empty() || header.width == 0 || header.height == 0)
        return std::nullopt;
    return header;
}

} // namespace

std::optional<QImage> PngThumbnail::decode(QByteArrayView file, int maxPixel, qint64 maxPixels) {
    if (maxPixel <= 0)
        return std::nullopt;
    std::vector<std::uint8_t> compressed;
    const std::optional<Header> header = parse(file, compressed);
    if (!header || qint64(header->width) * header->height > maxPixels || header->width > (1u << 24))
        return std::nullopt;
    const std::size_t w = header->width, h = header->height, channels = header->channels;
    const QSize source{int(w), int(h)};
    const QSize target = std::max(w, h) <= std::size_t(maxPixel)
                             ? source
                             : source.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const std::size_t tw = std::size_t(target.width()), th = std::size_t(target.height());
    // A bucket's sum must stay within 32 bits.
    if ((w / tw + 1) * (h / th + 1) * 255 >= (std::size_t(1) << 32))
        return std::nullopt;

    const std::size_t rowBytes = w * channels, stride = rowBytes + 1;
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[stride * h]);
    if (!pixels)
        return std::nullopt;
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    std::size_t produced = 0;
    if (!inflater ||
        libdeflate_zlib_decompress(inflater.get(), compressed.data(), compressed.size(), pixels.get(),
                                   stride * h, &produced) != LIBDEFLATE_SUCCESS ||
        produced != stride * h)
        return std::nullopt;
    compressed = {};

    // Area averaging: source column x goes to thumbnail column x·tw/w, row y to row y·th/h.
    std::vector<std::uint32_t> column(w), columnCount(tw, 0), sums(tw * 3, 0);
    for (std::size_t x = 0; x < w; ++x) {
        column[x] = std::uint32_t(x * tw / w);
        ++columnCount[column[x]];
    }
    QImage image(int(tw), int(th), QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const std::vector<std::uint8_t> zeros(rowBytes, 0);
    const std::uint8_t* prev = zeros.data();
    std::size_t rowsInBucket = 0;
    for (std::size_t y = 0; y < h; ++y) {
        std::uint8_t* row = pixels.get() + y * stride;
        if (!unfilter(row[0], row + 1, prev, rowBytes, channels))
            return std::nullopt;
        const std::uint8_t* p = row + 1;
        if (channels == 3) {
            for (std::size_t x = 0; x < w; ++x, p += 3) {
                std::uint32_t* s = &sums[column[x] * 3];
                s[0] += p[0];
                s[1] += p[1];
                s[2] += p[2];
            }
        } else {
            for (std::size_t x = 0; x < w; ++x) {
                std::uint32_t* s = &sums[column[x] * 3];
                s[0] += p[x];
            }
        }
        prev = row + 1;
        ++rowsInBucket;
        const std::size_t bucket = y * th / h;
        if (y + 1 < h && (y + 1) * th / h == bucket)
            continue;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(bucket)));
        for (std::size_t x = 0; x < tw; ++x) {
            const std::uint32_t n = columnCount[x] * std::uint32_t(rowsInBucket);
            const std::uint32_t* s = &sums[x * 3];
            const auto avg = [n](std::uint32_t v) { return int((v + n / 2) / n); };
            out[x] =
                channels == 3 ? qRgb(avg(s[0]), avg(s[1]), avg(s[2])) : qRgb(avg(s[0]), avg(s[0]), avg(s[0]));
        }
        std::fill(sums.begin(), sums.end(), 0);
        rowsInBucket = 0;
    }
    return image;
}

} // namespace glintfold
