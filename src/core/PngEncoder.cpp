#include "DeflateScan.h"
#include "ImageWriter.h"

#include <QThread>
#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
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
    bool atMost256(const quint32* row, int width, quint32 mask)
    {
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
                slot = (slot + 1) & (slots - 1);
            }
        }
        return true;
    }

private:
    static constexpr int slotBits = 10;
    static constexpr quint32 slots = 1u << slotBits;
    quint32 m_colour[slots] = {};
    quint32 m_stamp[slots] = {};
    quint32 m_generation = 0;
};

// One row of 0xAARRGGBB pixels as bytes R, G, B (and A).
template<int Channels>
void unpackRow(const quint32* src, quint8* dst, int width)
{
    for (int x = 0; x < width; ++x, dst += Channels) {
        const quint32 p = src[x];
        dst[0] = quint8(p >> 16);
        dst[1] = quint8(p >> 8);
        dst[2] = quint8(p);
        if constexpr (Channels == 4)
            dst[3] = quint8(p >> 24);
    }
}

template<int Channels>
void paethRow(const quint8* current, const quint8* above, quint8* out, int length)
{
    for (int i = 0; i < Channels; ++i)
        out[i] = quint8(current[i] - above[i]); // no left neighbour: Paeth predicts "above"
    for (int i = Channels; i < length; ++i) {
        const int a = current[i - Channels], b = above[i], c = above[i - Channels];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        out[i] = quint8(current[i] - predicted);
    }
}

struct Strip {
    int firstRow = 0;
    int rows = 0;
    std::vector<quint8> compressed;
    quint32 adler = 1;
    std::size_t rawSize = 0;
    bool ok = false;
};

template<int Channels>
void encodeStrip(const QImage& image, Strip& strip, libdeflate_compressor* compressor, bool last)
{
    const int width = image.width();
    const std::size_t rowBytes = std::size_t(width) * Channels;
    const quint32 mask = Channels == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    strip.rawSize = std::size_t(strip.rows) * (rowBytes + 1);
    std::vector<quint8> raw(strip.rawSize);
    std::vector<quint8> current(rowBytes), above(rowBytes, 0);
    if (strip.firstRow > 0)
        unpackRow<Channels>(reinterpret_cast<const quint32*>(image.constScanLine(strip.firstRow - 1)),
                            above.data(), width);
    ColourSet colours;
    quint8* out = raw.data();
    for (int y = strip.firstRow; y < strip.firstRow + strip.rows; ++y) {
        const auto* src = reinterpret_cast<const quint32*>(image.constScanLine(y));
        unpackRow<Channels>(src, current.data(), width);
        if (colours.atMost256(src, width, mask)) {
            *out++ = 0; // None
            std::memcpy(out, current.data(), rowBytes);
        } else {
            *out++ = 4; // Paeth
            paethRow<Channels>(current.data(), above.data(), out, int(rowBytes));
        }
        out += rowBytes;
        std::swap(current, above);
    }

    strip.adler = libdeflate_adler32(1, raw.data(), raw.size());
    strip.compressed.resize(libdeflate_deflate_compress_bound(compressor, raw.size()) + 8);
    std::size_t size =
        libdeflate_deflate_compress(compressor, raw.data(), raw.size(), strip.compressed.data(), strip.compressed.size());
    if (size == 0)
        return;
    if (!last) {
        // Turn the strip's last block into an ordinary one and end on a byte boundary with an empty
        // stored block, so that the next strip's stream can follow it directly.
        const auto end = DeflateScan::scan(strip.compressed.data(), size);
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
        std::memcpy(strip.compressed.data() + size, emptyStored, 4);
        size += 4;
    }
    strip.compressed.resize(size);
    strip.ok = true;
}

// The Adler-32 of two pieces joined, from the checksums of the pieces.
quint32 adlerCombine(quint32 first, quint32 second, std::size_t secondLength)
{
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
    explicit ChunkWriter(QByteArray& out) : m_out(out) {}

    void chunk(const char type[4], const void* data, std::size_t size)
    {
        appendBigEndian(quint32(size));
        m_out.append(type, 4);
        m_out.append(static_cast<const char*>(data), qsizetype(size));
        quint32 crc = libdeflate_crc32(0, type, 4);
        if (size > 0) // libdeflate answers a null buffer with the initial value, not the running CRC
            crc = libdeflate_crc32(crc, data, size);
        appendBigEndian(crc);
    }

    // Starts a chunk whose data is appended piecewise; finish() writes its length and CRC.
    void begin(const char type[4])
    {
        m_start = m_out.size();
        appendBigEndian(0);
        m_out.append(type, 4);
    }
    void finish()
    {
        const qsizetype dataSize = m_out.size() - m_start - 8;
        qToBigEndian(quint32(dataSize), m_out.data() + m_start);
        appendBigEndian(libdeflate_crc32(0, m_out.constData() + m_start + 4, std::size_t(dataSize) + 4));
    }

    void appendBigEndian(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        m_out.append(b, 4);
    }

private:
    QByteArray& m_out;
    qsizetype m_start = 0;
};

template<int Channels>
QByteArray encodeImage(const QImage& image, double dpi, int requestedStrips)
{
    const int width = image.width(), height = image.height();
    const std::size_t rawSize = std::size_t(height) * (std::size_t(width) * Channels + 1);
    const int cores = std::max(1, QThread::idealThreadCount());
    int stripCount = requestedStrips > 0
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

    std::atomic<int> next{0};
    const auto work = [&] {
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(deflateLevel);
        if (!compressor)
            return;
        for (int i; (i = next.fetch_add(1)) < stripCount;)
            encodeStrip<Channels>(image, strips[std::size_t(i)], compressor, i == stripCount - 1);
        libdeflate_free_compressor(compressor);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min(cores, stripCount); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads to be had: the rest runs here
        }
    }
    work();
    for (std::thread& t : helpers)
        t.join();

    quint32 adler = 1;
    std::size_t compressedSize = 0;
    for (const Strip& s : strips) {
        if (!s.ok)
            return {};
        adler = adlerCombine(adler, s.adler, s.rawSize);
        compressedSize += s.compressed.size();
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
        for (std::size_t at = 0; at < s.compressed.size();) {
            if (inChunk == maxChunkData) {
                writer.finish();
                writer.begin("IDAT");
                inChunk = 0;
            }
            const std::size_t n = std::min(s.compressed.size() - at, maxChunkData - inChunk);
            out.append(reinterpret_cast<const char*>(s.compressed.data() + at), qsizetype(n));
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

QByteArray PngEncoder::encode(const QImage& image, double dpi, int strips)
{
    if (image.isNull())
        return {};
    if (image.hasAlphaChannel()) {
        const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
        return encodeImage<4>(argb, dpi, strips);
    }
    // Screen captures arrive as RGB32 and pass straight through.
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    return encodeImage<3>(rgb, dpi, strips);
}

} // namespace glintfold
