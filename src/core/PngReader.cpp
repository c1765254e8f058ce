/*
 * Reads a PNG in two stages: the chunks before the first IDAT are parsed and checked, then the
 * image data is pulled through an inflater and handed out row by row. readHeader fills the header,
 * palette and transparency and leaves the first IDAT's head in m_pending, where readImage picks it
 * up, so it has to succeed first. nextImageBytes joins the IDAT chunks into one byte stream for
 * the inflater and checks each checksum on the way. Rows reach the sink unfiltered but still in
 * the file's own sample format; toRgba16 converts them. The reader moves forward through one
 * shared file position, so the image data can be consumed once.
 */
#include "PngReader.h"

#include "Inflater.h"

#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <vector>

namespace glintfold {

namespace {

constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t maxChunkLength = 0x7FFFFFFFu;
// An eXIf chunk larger than this is not read for its orientation.
constexpr std::int64_t maxExifBytes = 64 * 1024;

// A chunk type is four bytes with no terminator, so the comparison is by fixed length and `name`
// must hold at least four characters.
bool isType(const char (&type)[4], const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool validBitDepth(int colourType, int depth) {
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Works on differences from c: with p = a + b - c, the distances to a, b and c are |b - c|, |a -
// c| and |a + b - 2c|. For a = 10, b = 20, c = 12 they are 8, 2 and 6, so b is chosen. Ties go to
// a, then b; another order would decode wrong pixels.
inline std::uint8_t paeth(int a, int b, int c) {
    const int p = b - c, q = a - c;
    const int pa = std::abs(p), pb = std::abs(q), pc = std::abs(p + q);
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes one row's filter in place; `prev` is the row above in the same pass, already unfiltered
// (zeros for the first). `bpp` is the filter's byte distance: bytes per pixel, at least 1.
void unfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prev, std::size_t n,
              std::size_t bpp) {
    // The sums wrap at 256, as the filters require: 200 + 100 gives 44. Bytes must be restored
    // left to right, because types 1, 3 and 4 read the already restored byte `bpp` places back in
    // the same row.
    switch (type) {
    case 1:
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = std::uint8_t(row[i] + row[i - bpp]);
        break;
    case 2:
        for (std::size_t i = 0; i < n; ++i)
            row[i] = std::uint8_t(row[i] + prev[i]);
        break;
    case 3:
        // The first pixel has no left neighbour, which counts as 0, so only half of the byte above
        // is added.
        for (std::size_t i = 0; i < std::min(bpp, n); ++i)
            row[i] = std::uint8_t(row[i] + (prev[i] >> 1));
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = std::uint8_t(row[i] + ((row[i - bpp] + prev[i]) >> 1));
        break;
    case 4:
        // With a and c both 0 the Paeth predictor comes out as b, so the first pixel just adds the
        // byte above.
        for (std::size_t i = 0; i < std::min(bpp, n); ++i)
            row[i] = std::uint8_t(row[i] + prev[i]);
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = std::uint8_t(row[i] + paeth(row[i - bpp], prev[i], prev[i - bpp]));
        break;
    default:
        break;
    }
}

// The orientation tag (0x0112) of the first IFD of an EXIF block; 1 when there is none.
int exifOrientation(const QByteArray& exif) {
    const auto* d = reinterpret_cast<const std::uint8_t*>(exif.constData());
    const std::size_t n = std::size_t(exif.size());
    if (n < 8)
        return 1;
    const bool little = d[0] == 'I' && d[1] == 'I';
    if (!little && !(d[0] == 'M' && d[1] == 'M'))
        return 1;
    // Neither reader checks bounds, so each offset has to be tested against n before the call.
    const auto u16 = [&](std::size_t at) {
        return little ? qFromLittleEndian<std::uint16_t>(d + at) : qFromBigEndian<std::uint16_t>(d + at);
    };
    const auto u32 = [&](std::size_t at) {
        return little ? qFromLittleEndian<std::uint32_t>(d + at) : qFromBigEndian<std::uint32_t>(d + at);
    };
    const std::uint32_t ifd = u32(4);
    // n is at least 8 here, so n - 2 cannot wrap, and the two-byte entry count at `ifd` lies
    // inside the block.
    if (ifd > n - 2)
        return 1;
    const std::uint16_t entries = u16(ifd);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Entries are 12 bytes each and follow the two-byte count; the value sits 8 bytes into an
        // entry. With ifd = 8 the first entry starts at 10 and its value at 18.
        const std::size_t at = ifd + 2 + std::size_t(i) * 12;
        if (at + 12 > n)
            return 1;
        if (u16(at) == 0x0112) {
            const int value = u16(at + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

// First column, first row, column step and row step of each interlace pass; the width and height
// are left for passes() to fill in.
constexpr PngPass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

} // namespace

int PngHeader::channels() const {
    static constexpr int channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
    return colourType >= 0 && colourType <= 6 ? channelsOf[colourType] : 0;
}

// The exact size of the inflated stream: each row costs one filter byte plus its packed pixels.
// readImage hands this to the inflater as its output limit, so it has to agree with the passes and
// row lengths used there.
std::uint64_t PngHeader::dataSize() const {
    std::uint64_t total = 0;
    const auto add = [&](std::uint32_t w, std::uint32_t h) {
        if (w > 0 && h > 0)
            total += std::uint64_t(h) * (1 + rowBytes(w));
    };
    if (!interlaced) {
        add(width, height);
        return total;
    }
    // The division rounds up, and the guard keeps the unsigned subtraction from wrapping. An image
    // 5 wide has (5 - 4 + 7) / 8 = 1 column in the second pass; one 4 wide has none, and that pass
    // adds no bytes, not even filter bytes.
    for (const PngPass& p : adam7)
        add(width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0,
            height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0);
    return total;
}

QList<PngPass> PngReader::passes() const {
    const PngHeader& h = m_header;
    if (!h.interlaced)
        return {PngPass{0, 0, 1, 1, h.width, h.height}};
    // Empty passes stay in the list with a zero width or height, so a pass's index is the same for
    // every interlaced image; readImage steps over them.
    QList<PngPass> list;
    for (PngPass p : adam7) {
        p.width = h.width > p.x0 ? (h.width - p.x0 + p.dx - 1) / p.dx : 0;
        p.height = h.height > p.y0 ? (h.height - p.y0 + p.dy - 1) / p.dy : 0;
        list.append(p);
    }
    return list;
}

bool PngReader::readChunkHead(ChunkHead& head) {
    unsigned char raw[8];
    if (!m_file.readExactly(raw, 8))
        return false;
    head.length = qFromBigEndian<std::uint32_t>(raw);
    std::memcpy(head.type, raw + 4, 4);
    // The body and its 4-byte checksum must fit in what is left of the file, so a false length is
    // refused before anything is allocated for it. The sum is done in 64 bits so that it cannot
    // overflow.
    return head.length <= maxChunkLength &&
           std::int64_t(head.length) + 4 <= m_file.size() - m_file.position() && isLetter(head.type[0]) &&
           isLetter(head.type[1]) && isLetter(head.type[2]) && isLetter(head.type[3]);
}

// Consumes the body and its checksum, which covers the type and the data but not the length. A
// body longer than `keepLimit` is still read and checked, yet `kept` is left untouched and the
// result can be true, so callers have to look at the size they got.
bool PngReader::readChunkBody(const ChunkHead& head, QByteArray* kept, std::int64_t keepLimit) {
    std::uint32_t crc = libdeflate_crc32(0, head.type, 4);
    const bool keep = kept && std::int64_t(head.length) <= keepLimit;
    if (keep) {
        kept->resize(qsizetype(head.length));
        if (!m_file.readExactly(kept->data(), head.length))
            return false;
        crc = libdeflate_crc32(crc, kept->constData(), head.length);
    } else {
        char buffer[16 * 1024];
        for (std::int64_t left = head.length; left > 0;) {
            const std::int64_t n = std::min<std::int64_t>(left, sizeof buffer);
            if (!m_file.readExactly(buffer, n))
                return false;
            crc = libdeflate_crc32(crc, buffer, std::size_t(n));
            left -= n;
        }
    }
    unsigned char stored[4];
    return m_file.readExactly(stored, 4) && qFromBigEndian<std::uint32_t>(stored) == crc;
}

// A chunk other than IHDR and IDAT: kept when it matters, checked either way.
bool PngReader::takeAncillary(const ChunkHead& head) {
    const bool critical = head.type[0] >= 'A' && head.type[0] <= 'Z';
    if (isType(head.type, "PLTE")) {
        QByteArray data;
        // A palette is 1 to 256 entries of three bytes. One longer than 768 bytes is not kept and
        // so fails as empty; a second PLTE is refused too.
        if (!readChunkBody(head, &data, 768) || data.isEmpty() || data.size() % 3 != 0 || data.size() > 768 ||
            !m_palette.isEmpty())
            return false;
        m_palette = data;
        return true;
    }
    if (critical)
        return false; // a critical chunk this reader (and libpng) does not know
    QByteArray data;
    if (isType(head.type, "tRNS")) {
        if (!readChunkBody(head, &data, 256 * 2))
            return false;
        m_transparency = data;
    } else if (isType(head.type, "pHYs")) {
        if (!readChunkBody(head, &data, 9))
            return false;
        if (data.size() == 9 && data.at(8) == 1) {
            const std::uint32_t perMetre = qFromBigEndian<std::uint32_t>(data.constData());
            if (perMetre > 0) {
                // pHYs holds whole pixels per metre, so 144 dpi is stored as 5669 and reads back as
                // 143.9926. When the value is exactly what a whole dpi turns into, that dpi is meant.
                const double exact = perMetre * 0.0254, whole = std::round(exact);
                // For example, 2835 per metre is 72.009 dpi, and 72 dpi converts back to 2835, so
                // the result is 72. With 3000 the value is 76.2, but 76 converts back to 2992, so
                // 76.2 is kept.
                m_dpi = whole > 0 && std::lround(whole / 0.0254) == long(perMetre) ? whole : exact;
            }
        }
    } else if (isType(head.type, "eXIf")) {
        if (!readChunkBody(head, &data, maxExifBytes))
            return false;
        // A block over the limit arrives here empty and yields orientation 1.
        m_orientation = exifOrientation(data);
    } else if (!readChunkBody(head, nullptr, 0)) {
        return false;
    } else {
        m_describesColours |= isType(head.type, "gAMA") || isType(head.type, "cHRM") ||
                              isType(head.type, "sRGB") || isType(head.type, "iCCP");
    }
    return true;
}

bool PngReader::readHeader(std::int64_t maxPixels) {
    unsigned char magic[8];
    if (!m_file.readExactly(magic, 8) || std::memcmp(magic, signature, 8) != 0)
        return false;
    ChunkHead head;
    QByteArray ihdr;
    if (!readChunkHead(head) || !isType(head.type, "IHDR") || head.length != 13 ||
        !readChunkBody(head, &ihdr, 13))
        return false;
    const auto* d = reinterpret_cast<const unsigned char*>(ihdr.constData());
    PngHeader& h = m_header;
    h.width = qFromBigEndian<std::uint32_t>(d);
    h.height = qFromBigEndian<std::uint32_t>(d + 4);
    h.bitDepth = d[8];
    h.colourType = d[9];
    h.interlaced = d[12] == 1;
    // Capping each side at 2^24 first keeps the product within 2^48, so the signed multiplication
    // cannot overflow.
    if (h.width == 0 || h.height == 0 || h.width > (1u << 24) || h.height > (1u << 24) ||
        std::int64_t(h.width) * h.height > maxPixels)
        return false; // refused before any decoding
    if (!validBitDepth(h.colourType, h.bitDepth) || d[10] != 0 || d[11] != 0 || d[12] > 1)
        return false;

    // Runs until the first IDAT, whose body is left unread. Reaching IEND first means there is no
    // image and fails.
    for (;;) {
        if (!readChunkHead(head) || isType(head.type, "IHDR") || isType(head.type, "IEND"))
            return false;
        if (isType(head.type, "IDAT"))
            break;
        if (!takeAncillary(head))
            return false;
    }
    if (h.colourType == 3 && m_palette.isEmpty())
        return false;
    m_pending = head;
    return true;
}

// Returns the next piece of image data, possibly fewer bytes than asked for. A result of 0 means
// either the end of the IDAT run or a failure, and m_broken tells them apart.
std::size_t PngReader::nextImageBytes(std::uint8_t* into, std::size_t capacity) {
    // A loop rather than a single test, because an IDAT may have length 0 and the next chunk is
    // then needed at once.
    while (m_idatLeft == 0) {
        if (m_idatDone || m_broken)
            return 0;
        // The previous IDAT's checksum, then the next chunk: more image data, or the end of it.
        if (!m_imageData.isEmpty()) {
            // Skipped before the first IDAT, when no range is recorded yet and m_pending already
            // holds the head that readHeader found.
            unsigned char stored[4];
            if (!m_file.readExactly(stored, 4) || qFromBigEndian<std::uint32_t>(stored) != m_idatCrc ||
                !readChunkHead(m_pending)) {
                m_broken = true;
                return 0;
            }
            m_imageData.last().crc = m_idatCrc;
        }
        if (!isType(m_pending.type, "IDAT")) {
            m_idatDone = true;
            return 0;
        }
        // The file stands just behind the chunk head here, so the range starts at the first data
        // byte. Its checksum stays 0 until the chunk has been read through and verified.
        m_imageData.append(ByteRange{m_file.position(), m_pending.length, 0});
        m_idatLeft = m_pending.length;
        m_idatCrc = libdeflate_crc32(0, "IDAT", 4);
    }
    const std::int64_t n = m_file.read(into, std::min<std::int64_t>(std::int64_t(capacity), m_idatLeft));
    if (n <= 0) {
        m_broken = true;
        return 0;
    }
    m_idatCrc = libdeflate_crc32(m_idatCrc, into, std::size_t(n));
    m_idatLeft -= n;
    return std::size_t(n);
}

// Without a sink the stream is still inflated and its filter types, size and checksums are
// checked, but no row is stored or unfiltered.
bool PngReader::readImage(const RowSink* sink) {
    const PngHeader& h = m_header;
    const QList<PngPass> all = passes();
    // Pixels smaller than a byte filter against the byte before: 4 bits per pixel gives 0, raised
    // to 1, while 64 bits gives 8.
    const std::size_t bpp = std::size_t(std::max(1, h.bitsPerPixel() / 8));

    // Where the decoded bytes are: pass, row and byte within the row (the filter byte is byte 0).
    int pass = -1;
    std::uint32_t row = 0;
    std::uint64_t at = 0, rowLength = 0;
    std::vector<std::uint8_t> current, previous;
    // Both row buffers are cleared because the first row of each pass is filtered against zeros,
    // not against the last row of the pass before.
    const auto nextPass = [&] {
        do {
            ++pass;
        } while (pass < all.size() && (all[pass].width == 0 || all[pass].height == 0));
        row = 0;
        at = 0;
        if (pass < all.size()) {
            rowLength = 1 + h.rowBytes(all[pass].width);
            if (sink) {
                current.assign(rowLength, 0);
                previous.assign(rowLength, 0);
            }
        }
    };
    nextPass();

    const Inflater::Sink take = [&](const std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            if (pass >= all.size())
                return false; // more data than the image has (the size limit catches it too)
            if (at == 0 && data[0] > 4)
                return false; // a filter type that does not exist
            // The inflater's blocks do not line up with rows, so `at` carries a partial row over
            // to the next call. With 10-byte rows, a block of 25 bytes completes two rows and
            // leaves `at` at 5.
            const std::size_t n = std::size_t(std::min<std::uint64_t>(size, rowLength - at));
            if (sink)
                std::memcpy(current.data() + at, data, n);
            at += n;
            data += n;
            size -= n;
            if (at < rowLength)
                continue;
            if (sink) {
                unfilter(current[0], current.data() + 1, previous.data() + 1, rowLength - 1, bpp);
                if (!(*sink)(pass, row, current.data() + 1))
                    return false;
                // The finished row becomes the row above for the next one, and the older buffer is
                // overwritten. A sink must therefore copy what it wants to keep.
                current.swap(previous);
            }
            at = 0;
            if (++row == all[pass].height)
                nextPass();
        }
        return true;
    };
    const Inflater::Source source = [this](std::uint8_t* into, std::size_t capacity) {
        return nextImageBytes(into, capacity);
    };
    // A stream that ends well but too early leaves `pass` short of the end, so a truncated image
    // is caught here.
    if (Inflater::inflate(source, take, h.dataSize()) != Inflater::Status::ok || pass < all.size())
        return false;

    // Whatever follows the zlib stream in the image data, then the chunks up to IEND.
    std::uint8_t rest[4096];
    // Draining also verifies the last IDAT's checksum and moves m_pending on to the first chunk
    // after the image data.
    while (nextImageBytes(rest, sizeof rest) > 0) {
    }
    if (m_broken)
        return false;
    // The head in m_pending has already been read, so the loop starts from it. Image data that
    // resumes after another chunk is refused, and a pHYs or eXIf chunk found here still sets the
    // resolution or orientation.
    for (ChunkHead head = m_pending;;) {
        if (isType(head.type, "IEND"))
            return readChunkBody(head, nullptr, 0);
        if (isType(head.type, "IDAT") || isType(head.type, "IHDR") || isType(head.type, "PLTE") ||
            !takeAncillary(head))
            return false;
        if (!readChunkHead(head))
            return false;
    }
}

// The size tests match those in toRgba16: a grey key takes 2 bytes and an RGB key 6, and a shorter
// tRNS is ignored. In a palette image a single alpha entry is enough.
bool PngReader::hasAlpha() const {
    switch (m_header.colourType) {
    case 4:
    case 6:
        return true;
    case 0:
        return m_transparency.size() >= 2;
    case 2:
        return m_transparency.size() >= 6;
    case 3:
        return !m_transparency.isEmpty();
    default:
        return false;
    }
}

// Writes four values per pixel, so `out` needs room for 4 * count. `row` starts after the filter
// byte, and for an interlaced image `count` is the width of the pass.
void PngReader::toRgba16(const std::uint8_t* row, std::uint32_t count, std::uint16_t* out) const {
    const int depth = m_header.bitDepth;
    const auto sample = [&](std::uint64_t index) -> std::uint32_t { // the index-th sample of the row
        if (depth == 8)
            return row[index];
        if (depth == 16)
            return std::uint32_t(row[2 * index] << 8 | row[2 * index + 1]);
        // Samples are packed from the high bits down. At depth 2, index 5 starts at bit 10: byte
        // 1, shifted right by 8 - 2 - 2 = 4, then masked with 3.
        const std::uint64_t bit = index * std::uint64_t(depth);
        return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    };
    // A sample at this depth as 16 bits: 0 stays 0, the largest value becomes 65535.
    const std::uint32_t top = (1u << depth) - 1;
    // The largest product, 65535 * 65535, still fits in 32 unsigned bits. The division is exact at
    // every depth: 4-bit samples are multiplied by 4369 and 8-bit ones by 257.
    const auto wide = [&](std::uint32_t v) { return std::uint16_t(v * 65535u / top); };
    const auto key = [&](int i) -> std::uint32_t {
        const auto* t = reinterpret_cast<const std::uint8_t*>(m_transparency.constData());
        return std::uint32_t(t[2 * i] << 8 | t[2 * i + 1]);
    };
    switch (m_header.colourType) {
    case 0: {
        const bool keyed = m_transparency.size() >= 2;
        const std::uint32_t transparent = keyed ? key(0) : 0;
        for (std::uint32_t x = 0; x < count; ++x, out += 4) {
            const std::uint32_t v = sample(x);
            out[0] = out[1] = out[2] = wide(v);
            // The key is compared with the raw sample, before widening, since it is stored at the
            // image's own depth.
            out[3] = keyed && v == transparent ? 0 : 65535;
        }
        break;
    }
    case 2: {
        const bool keyed = m_transparency.size() >= 6;
        for (std::uint32_t x = 0; x < count; ++x, out += 4) {
            const std::uint32_t r = sample(3 * std::uint64_t(x)), g = sample(3 * std::uint64_t(x) + 1),
                                b = sample(3 * std::uint64_t(x) + 2);
            out[0] = wide(r);
            out[1] = wide(g);
            out[2] = wide(b);
            out[3] = keyed && r == key(0) && g == key(1) && b == key(2) ? 0 : 65535;
        }
        break;
    }
    case 3: {
        const auto* palette = reinterpret_cast<const std::uint8_t*>(m_palette.constData());
        const auto* alpha = reinterpret_cast<const std::uint8_t*>(m_transparency.constData());
        const std::uint32_t entries = std::uint32_t(m_palette.size() / 3);
        for (std::uint32_t x = 0; x < count; ++x, out += 4) {
            const std::uint32_t i = sample(x);
            // An index past the palette is black, as libpng makes it.
            const bool known = i < entries;
            out[0] = known ? std::uint16_t(palette[3 * i] * 257) : 0;
            out[1] = known ? std::uint16_t(palette[3 * i + 1] * 257) : 0;
            out[2] = known ? std::uint16_t(palette[3 * i + 2] * 257) : 0;
            // tRNS may list fewer entries than the palette; the remaining indices are opaque.
            // Multiplying by 257 maps 255 to 65535.
            out[3] = i < std::uint32_t(m_transparency.size()) ? std::uint16_t(alpha[i] * 257) : 65535;
        }
        break;
    }
    case 4:
        for (std::uint32_t x = 0; x < count; ++x, out += 4) {
            out[0] = out[1] = out[2] = wide(sample(2 * std::uint64_t(x)));
            out[3] = wide(sample(2 * std::uint64_t(x) + 1));
        }
        break;
    case 6:
        for (std::uint32_t x = 0; x < count; ++x, out += 4)
            for (int c = 0; c < 4; ++c)
                out[c] = wide(sample(4 * std::uint64_t(x) + std::uint64_t(c)));
        break;
    default:
        break;
    }
}

} // namespace glintfold
