#include "PngEncoder.h"

#include "DeflateScan.h"
#include "Parallel.h"

#include <QThread>
#include <QtEndian>
#include <libdeflate.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace glintfold {

namespace {

constexpr int deflateLevel = 6;
// Below this much raw data a second thread costs more than it saves.
constexpr std::size_t minStripBytes = 1 << 20;
constexpr int stripsPerCore = 4;
// IDAT chunks stay far below the 2^31 - 1 limit of a chunk length.
constexpr std::size_t maxChunkData = std::size_t(1) << 30;

// Remembers which colours a row used so far; answers "more than 256?" and stops counting there.
class ColourSet {
public:
    bool atMost256(const quint32* row, int width, quint32 mask) {
        ++m_generation;
        int count = 0;
        quint32 previous = ~(row[0] & mask); // anything but the first pixel
        for (int x = 0; x < width; ++x) {
            const quint32 colour = row[x] & mask;
            if (colour == previous)
                continue; // runs are common on screens: skip the lookup
            previous = colour;
            quint32 slot = (colour * 0x9E3779B1u) >> (32 - slotBits);
            for (;;) {
                if (m_stamp[slot] != m_generation) {
                    m_stamp[slot] = m_generation;
                    m_colour[slot] = colour;
                    if (++count > 256)
                        return false;
                    break;
                }
                if (m_colour[slot] == colour)
                    break;
                slot = (slot + 1) & (slotCount - 1);
            }
        }
        return true;
    }

private:
    static constexpr int slotBits = 10;
    static constexpr quint32 slotCount = 1u << slotBits;
    quint32 m_colour[slotCount] = {};
    quint32 m_stamp[slotCount] = {};
    quint32 m_generation = 0;
};

// Row kernels. Source rows are 0xAARRGGBB words; output rows are bytes R, G, B (and A for RGBA).
// Paeth works per channel, so it runs on the words directly: the left neighbour of a channel is the
// same channel of the previous word.
constexpr int channelShift[4] = {16, 8, 0, 24};

inline quint8 channel(quint32 pixel, int c) {
    return quint8(pixel >> channelShift[c]);
}

template<int Channels> void packScalar(const quint32* src, quint8* out, int from, int width) {
    for (int x = from; x < width; ++x)
        for (int c = 0; c < Channels; ++c)
            out[x * Channels + c] = channel(src[x], c);
}

inline int paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

template<int Channels>
void paethScalar(const quint32* src, const quint32* above, quint8* out, int from, int width) {
    for (int x = from; x < width; ++x) {
        for (int c = 0; c < Channels; ++c) {
            const int a = x > 0 ? channel(src[x - 1], c) : 0;
            const int cc = x > 0 ? channel(above[x - 1], c) : 0;
            out[x * Channels + c] = quint8(channel(src[x], c) - paethPredictor(a, channel(above[x], c), cc));
        }
    }
}

struct RowKernels {
    // Writes 3 or 4 bytes per pixel; the SIMD kernels may write up to 16 bytes past the row's end.
    void (*pack)(const quint32* src, quint8* out, int width);
    void (*paeth)(const quint32* src, const quint32* above, quint8* out, int width);
};
constexpr std::size_t rowSlack = 16;

template<int Channels>
constexpr RowKernels scalarKernels = {
    [](const quint32* src, quint8* out, int width) { packScalar<Channels>(src, out, 0, width); },
    [](const quint32* src, const quint32* above, quint8* out, int width) {
        paethScalar<Channels>(src, above, out, 0, width);
    },
};

#if defined(__x86_64__) || defined(__i386__)
// Four pixels at a time: B, G, R, X words reordered to R, G, B bytes by one byte shuffle.
__attribute__((target("ssse3"))) inline __m128i toRgb(__m128i bgrx) {
    return _mm_shuffle_epi8(bgrx, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

__attribute__((target("ssse3"))) void packSsse3(const quint32* src, quint8* out, int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x),
                         toRgb(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x))));
    packScalar<3>(src, out, x, width);
}

// The Paeth predictor on eight 16-bit lanes: the neighbour whose estimate is closest, a before b before c.
__attribute__((target("ssse3"))) inline __m128i paeth8(__m128i a, __m128i b, __m128i c) {
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pa = _mm_abs_epi16(bc), pb = _mm_abs_epi16(ac), pc = _mm_abs_epi16(_mm_add_epi16(bc, ac));
    const __m128i smallest = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
    const __m128i useA = _mm_cmpeq_epi16(pa, smallest);
    const __m128i useB = _mm_andnot_si128(useA, _mm_cmpeq_epi16(pb, smallest));
    const __m128i useC = _mm_andnot_si128(_mm_or_si128(useA, useB), _mm_set1_epi16(-1));
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(useA, a), _mm_and_si128(useB, b)), _mm_and_si128(useC, c));
}

__attribute__((target("ssse3"))) void paethSsse3(const quint32* src, const quint32* above, quint8* out,
                                                 int width) {
    paethScalar<3>(src, above, out, 0, std::min(width, 1)); // the first pixel has no left neighbour
    const __m128i zero = _mm_setzero_si128();
    int x = 1;
    for (; x + 4 <= width; x += 4) {
        const auto load = [](const quint32* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        const __m128i cur = load(src + x), left = load(src + x - 1);
        const __m128i up = load(above + x), upLeft = load(above + x - 1);
        const __m128i low = paeth8(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(up, zero),
                                   _mm_unpacklo_epi8(upLeft, zero));
        const __m128i high = paeth8(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(up, zero),
                                    _mm_unpackhi_epi8(upLeft, zero));
        const __m128i residual = _mm_sub_epi8(cur, _mm_packus_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), toRgb(residual));
    }
    paethScalar<3>(src, above, out, x, width);
}
#endif

template<int Channels> const RowKernels& rowKernels() {
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (Channels == 3) {
        static const bool ssse3 = __builtin_cpu_supports("ssse3");
        static constexpr RowKernels simd = {packSsse3, paethSsse3};
        if (ssse3)
            return simd;
    }
#endif
    return scalarKernels<Channels>;
}

struct Strip {
    int firstRow = 0;
    int rows = 0;
    // Not zero-filled: every byte used is written first (zeroing 25 MB twice per 4K capture costs
    // more than the filtering).
    std::unique_ptr<quint8[]> compressed;
    std::size_t compressedSize = 0;
    quint32 adler = 1;
    std::size_t rawSize = 0;
    bool ok = false;
};

template<int Channels>
void encodeStrip(const QImage& image, Strip& strip, libdeflate_compressor* compressor, bool last) {
    const int width = image.width();
    const std::size_t rowBytes = std::size_t(width) * Channels;
    const quint32 mask = Channels == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    const RowKernels& kernels = rowKernels<Channels>();
    strip.rawSize = std::size_t(strip.rows) * (rowBytes + 1);
    const std::unique_ptr<quint8[]> rawBuffer(new quint8[strip.rawSize + rowSlack]);
    quint8* const raw = rawBuffer.get();
    const std::vector<quint32> blankRow(strip.firstRow == 0 ? std::size_t(width) : 0, 0);
    ColourSet colours;
    quint8* out = raw;
    for (int y = strip.firstRow; y < strip.firstRow + strip.rows; ++y) {
        const auto* src = reinterpret_cast<const quint32*>(image.constScanLine(y));
        if (colours.atMost256(src, width, mask)) {
            *out++ = 0; // None
            kernels.pack(src, out, width);
        } else {
            *out++ = 4; // Paeth
            const auto* above =
                y > 0 ? reinterpret_cast<const quint32*>(image.constScanLine(y - 1)) : blankRow.data();
            kernels.paeth(src, above, out, width);
        }
        out += rowBytes;
    }

    strip.adler = libdeflate_adler32(1, raw, strip.rawSize);
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor, strip.rawSize) + 8;
    strip.compressed.reset(new quint8[bound]);
    std::size_t size =
        libdeflate_deflate_compress(compressor, raw, strip.rawSize, strip.compressed.get(), bound);
    if (size == 0)
        return;
    if (!last) {
        // Turn the strip's last block into an ordinary one and end on a byte boundary with an empty
        // stored block, so that the next strip's stream can follow it directly.
        const auto end = DeflateScan::scan(strip.compressed.get(), size);
        if (!end)
            return;
        strip.compressed[end->finalHeaderBit / 8] &= quint8(~(1u << (end->finalHeaderBit % 8)));
        const std::size_t headerEnd = end->endBit + 3; // BFINAL 0, BTYPE 00
        size = (headerEnd + 7) / 8;
        if (end->endBit % 8 != 0)
            strip.compressed[end->endBit / 8] &= quint8((1u << (end->endBit % 8)) - 1);
        for (std::size_t i = (end->endBit + 7) / 8; i < size; ++i)
            strip.compressed[i] = 0;
        const quint8 emptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};
        std::memcpy(strip.compressed.get() + size, emptyStored, 4);
        size += 4;
    }
    strip.compressedSize = size;
    strip.ok = true;
}

// The Adler-32 of two pieces joined, from the checksums of the pieces.
quint32 adlerCombine(quint32 first, quint32 second, std::size_t secondLength) {
    constexpr quint32 base = 65521;
    const quint32 remainder = quint32(secondLength % base);
    quint32 sum1 = first & 0xFFFF;
    quint32 sum2 = quint32((quint64(remainder) * sum1) % base);
    sum1 += (second & 0xFFFF) + base - 1;
    sum2 += ((first >> 16) & 0xFFFF) + ((second >> 16) & 0xFFFF) + base - remainder;
    if (sum1 >= base)
        sum1 -= base;
    if (sum1 >= base)
        sum1 -= base;
    if (sum2 >= (base << 1))
        sum2 -= (base << 1);
    if (sum2 >= base)
        sum2 -= base;
    return sum1 | (sum2 << 16);
}

class ChunkWriter {
public:
    explicit ChunkWriter(QByteArray& out)
        : m_out(out) {}

    void chunk(const char type[4], const void* data, std::size_t size) {
        appendBigEndian(quint32(size));
        m_out.append(type, 4);
        m_out.append(static_cast<const char*>(data), qsizetype(size));
        quint32 crc = libdeflate_crc32(0, type, 4);
        if (size > 0) // libdeflate answers a null buffer with the initial value, not the running CRC
            crc = libdeflate_crc32(crc, data, size);
        appendBigEndian(crc);
    }

    // Starts a chunk whose data is appended piecewise; finish() writes its length and CRC.
    void begin(const char type[4]) {
        m_start = m_out.size();
        appendBigEndian(0);
        m_out.append(type, 4);
    }
    void finish() {
        const qsizetype dataSize = m_out.size() - m_start - 8;
        qToBigEndian(quint32(dataSize), m_out.data() + m_start);
        appendBigEndian(libdeflate_crc32(0, m_out.constData() + m_start + 4, std::size_t(dataSize) + 4));
    }

    void appendBigEndian(quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        m_out.append(b, 4);
    }

private:
    QByteArray& m_out;
    qsizetype m_start = 0;
};

template<int Channels> QByteArray encodeImage(const QImage& image, double dpi, int requestedStrips) {
    const int width = image.width(), height = image.height();
    const std::size_t rawSize = std::size_t(height) * (std::size_t(width) * Channels + 1);
    const int cores = std::max(1, QThread::idealThreadCount());
    int stripCount =
        requestedStrips > 0
            ? requestedStrips
            : int(std::clamp<std::size_t>(rawSize / minStripBytes, 1, std::size_t(cores) * stripsPerCore));
    stripCount = std::clamp(stripCount, 1, height);

    std::vector<Strip> strips(static_cast<std::size_t>(stripCount));
    const int rowsPerStrip = height / stripCount, extraRows = height % stripCount;
    for (int i = 0, row = 0; i < stripCount; ++i) {
        strips[std::size_t(i)].firstRow = row;
        strips[std::size_t(i)].rows = rowsPerStrip + (i < extraRows ? 1 : 0);
        row += strips[std::size_t(i)].rows;
    }

    // One compressor per worker, made when that worker first needs one.
    std::vector<libdeflate_compressor*> compressors(std::size_t(std::min(cores, stripCount)), nullptr);
    Parallel::forEach(stripCount, int(compressors.size()), [&](qsizetype i, int worker) {
        libdeflate_compressor*& compressor = compressors[std::size_t(worker)];
        if (!compressor)
            compressor = libdeflate_alloc_compressor(deflateLevel);
        if (compressor) // else the strip stays not ok, and the encoding fails
            encodeStrip<Channels>(image, strips[std::size_t(i)], compressor, i == stripCount - 1);
    });
    for (libdeflate_compressor* c : compressors)
        libdeflate_free_compressor(c);

    quint32 adler = 1;
    std::size_t compressedSize = 0;
    for (const Strip& s : strips) {
        if (!s.ok)
            return {};
        adler = adlerCombine(adler, s.adler, s.rawSize);
        compressedSize += s.compressedSize;
    }

    QByteArray out;
    out.reserve(qsizetype(compressedSize + 128 + 12 * (compressedSize / maxChunkData + strips.size())));
    out.append("\x89PNG\r\n\x1a\n", 8);
    ChunkWriter writer(out);

    quint8 ihdr[13];
    qToBigEndian(quint32(width), ihdr);
    qToBigEndian(quint32(height), ihdr + 4);
    ihdr[8] = 8;                        // bits per channel
    ihdr[9] = Channels == 4 ? 6 : 2;    // RGBA : RGB
    ihdr[10] = ihdr[11] = ihdr[12] = 0; // deflate, adaptive filtering, no interlace
    writer.chunk("IHDR", ihdr, sizeof ihdr);

    quint8 phys[9];
    const quint32 perMetre = quint32(std::lround(dpi / 0.0254));
    qToBigEndian(perMetre, phys);
    qToBigEndian(perMetre, phys + 4);
    phys[8] = 1; // unit: metre
    writer.chunk("pHYs", phys, sizeof phys);

    // One zlib stream across the IDAT chunks: header, the joined strips, the Adler-32 of the raw rows.
    writer.begin("IDAT");
    out.append("\x78\x9c", 2); // deflate, 32 KiB window, default level
    std::size_t inChunk = 2;
    for (const Strip& s : strips) {
        for (std::size_t at = 0; at < s.compressedSize;) {
            if (inChunk == maxChunkData) {
                writer.finish();
                writer.begin("IDAT");
                inChunk = 0;
            }
            const std::size_t n = std::min(s.compressedSize - at, maxChunkData - inChunk);
            out.append(reinterpret_cast<const char*>(s.compressed.get() + at), qsizetype(n));
            at += n;
            inChunk += n;
        }
    }
    writer.appendBigEndian(adler);
    writer.finish();
    writer.chunk("IEND", nullptr, 0);
    return out;
}

} // namespace

QByteArray PngEncoder::encode(const QImage& image, double dpi, int strips) {
    if (image.isNull())
        return {};
    if (image.hasAlphaChannel()) {
        const QImage argb =
            image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
        return encodeImage<4>(argb, dpi, strips);
    }
    // Screen captures arrive as RGB32 and pass straight through.
    const QImage rgb =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    return encodeImage<3>(rgb, dpi, strips);
}

} // namespace glintfold
