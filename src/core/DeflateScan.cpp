#include "DeflateScan.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace glintfold::DeflateScan {

namespace {

constexpr int maxCodeLength = 15;

constexpr std::uint8_t lengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t distanceExtraBits[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint16_t distanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                            33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                            1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t codeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                              11, 4,  12, 3, 13, 2, 14, 1, 15};

// LSB-first bit reader over a byte range. Reads past the end yield zeros; overrun() tells whether a
// decoder consumed bits that do not exist.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size) {}

    std::uint32_t peek(int count) {
        refill();
        return std::uint32_t(m_buffer & ((std::uint64_t(1) << count) - 1));
    }
    void consume(int count) {
        m_buffer >>= count;
        m_available -= count;
        m_position += std::size_t(count);
    }
    std::uint32_t take(int count) {
        if (count == 0)
            return 0;
        const std::uint32_t v = peek(count);
        consume(count);
        return v;
    }
    void alignToByte() { consume(int((8 - m_position % 8) % 8)); }
    // Skips whole bytes; the reader must be byte-aligned.
    void skipBytes(std::size_t count) {
        m_position += count * 8;
        m_buffer = 0;
        m_available = 0;
        m_next = m_position / 8;
    }
    [[nodiscard]] std::size_t position() const { return m_position; }
    [[nodiscard]] bool overrun() const { return m_position > m_size * 8; }

private:
    void refill() {
        if (m_available >= 32)
            return;
        if (m_next + 8 <= m_size) {
            // Eight bytes at once; only whole bytes that fit are counted as read.
            std::uint64_t word;
            std::memcpy(&word, m_data + m_next, 8);
            word = qFromLittleEndian(word);
            m_buffer |= word << m_available;
            const int bytes = (63 - m_available) / 8;
            m_next += std::size_t(bytes);
            m_available += bytes * 8;
            return;
        }
        while (m_available <= 56) {
            const std::uint64_t byte = m_next < m_size ? m_data[m_next] : 0;
            m_buffer |= byte << m_available;
            m_available += 8;
            ++m_next;
        }
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next = 0;
    std::size_t m_position = 0;
    std::uint64_t m_buffer = 0;
    int m_available = 0;
};

// A canonical Huffman decoder: codes of up to fastBits bits are found in one table lookup; longer
// (rare) codes are decoded bit by bit from the code counts. The table stays small because a dynamic
// block rebuilds it, and libdeflate starts a new block every few dozen kilobytes.
class Huffman {
public:
    bool build(const std::uint8_t* lengths, int count) {
        std::fill(std::begin(m_count), std::end(m_count), 0);
        for (int i = 0; i < count; ++i)
            ++m_count[lengths[i]];
        m_count[0] = 0;
        int left = 1;
        for (int len = 1; len <= maxCodeLength; ++len) {
            left = (left << 1) - m_count[len];
            if (left < 0)
                return false; // over-subscribed
        }
        // A code without any symbol is allowed (a block of literals only has no distances); every
        // decode from it fails.
        int offset[maxCodeLength + 2] = {};
        for (int len = 1; len <= maxCodeLength; ++len)
            offset[len + 1] = offset[len] + m_count[len];
        for (int symbol = 0; symbol < count; ++symbol)
            if (lengths[symbol] != 0)
                m_symbols[offset[lengths[symbol]]++] = std::uint16_t(symbol);

        std::fill(std::begin(m_fast), std::end(m_fast), 0); // 0: not a short code
        int code = 0, index = 0;
        for (int len = 1; len <= fastBits; ++len) {
            for (int k = 0; k < m_count[len]; ++k, ++code, ++index) {
                int reversed = 0;
                for (int i = 0, c = code; i < len; ++i, c >>= 1)
                    reversed = (reversed << 1) | (c & 1);
                const auto entry = std::uint16_t(m_symbols[index] << 4 | len);
                for (int i = reversed; i < (1 << fastBits); i += 1 << len)
                    m_fast[i] = entry;
            }
            code <<= 1;
        }
        return true;
    }

    // A symbol, or -1 for a bit pattern that no code covers (possible in incomplete codes).
    int decode(BitReader& in) const {
        const std::uint16_t entry = m_fast[in.peek(fastBits)];
        if (entry != 0) {
            in.consume(entry & 15);
            return entry >> 4;
        }
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= maxCodeLength; ++len) {
            code |= int(in.take(1));
            const int count = m_count[len];
            if (code - first < count)
                return m_symbols[index + code - first];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    static constexpr int fastBits = 10;
    int m_count[maxCodeLength + 1] = {};
    std::uint16_t m_symbols[288] = {};
    std::uint16_t m_fast[1 << fastBits] = {};
};

// Counts what the block decodes to into `produced`.
bool skipCompressedBlock(BitReader& in, const Huffman& literals, const Huffman& distances,
                         std::uint64_t& produced, std::uint64_t maxDecoded) {
    for (;;) {
        const int symbol = literals.decode(in);
        if (symbol < 0 || symbol > 285 || in.overrun())
            return false;
        if (symbol < 256) {
            ++produced;
            continue;
        }
        if (symbol == 256)
            return produced <= maxDecoded;
        const std::uint32_t length = lengthBase[symbol - 257] + in.take(lengthExtraBits[symbol - 257]);
        const int code = distances.decode(in);
        if (code < 0 || code > 29)
            return false;
        const std::uint32_t distance = distanceBase[code] + in.take(distanceExtraBits[code]);
        if (distance > produced) // points before the start of the data
            return false;
        produced += length;
        if (produced > maxDecoded)
            return false;
    }
}

bool readDynamicTables(BitReader& in, Huffman& literals, Huffman& distances) {
    const int literalCount = int(in.take(5)) + 257;
    const int distanceCount = int(in.take(5)) + 1;
    const int codeLengthCount = int(in.take(4)) + 4;
    std::uint8_t codeLengthLengths[19] = {};
    for (int i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[codeLengthOrder[i]] = std::uint8_t(in.take(3));
    Huffman codeLengths;
    if (!codeLengths.build(codeLengthLengths, 19))
        return false;

    std::uint8_t lengths[286 + 30] = {};
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        const int symbol = codeLengths.decode(in);
        if (symbol < 0 || in.overrun())
            return false;
        if (symbol < 16) {
            lengths[i++] = std::uint8_t(symbol);
            continue;
        }
        int repeat = 0;
        std::uint8_t value = 0;
        if (symbol == 16) {
            if (i == 0)
                return false;
            value = lengths[i - 1];
            repeat = 3 + int(in.take(2));
        } else if (symbol == 17) {
            repeat = 3 + int(in.take(3));
        } else {
            repeat = 11 + int(in.take(7));
        }
        if (i + repeat > total)
            return false;
        std::memset(lengths + i, value, std::size_t(repeat));
        i += repeat;
    }
    return literals.build(lengths, literalCount) && distances.build(lengths + literalCount, distanceCount);
}

const std::pair<Huffman, Huffman>& fixedTables() {
    static const std::pair<Huffman, Huffman> tables = [] {
        std::uint8_t lengths[288];
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        std::uint8_t distanceLengths[30];
        std::memset(distanceLengths, 5, 30);
        std::pair<Huffman, Huffman> t;
        t.first.build(lengths, 288);
        t.second.build(distanceLengths, 30);
        return t;
    }();
    return tables;
}

} // namespace

std::optional<StreamEnd> scan(const std::uint8_t* data, std::size_t size, std::uint64_t maxDecoded) {
    BitReader in(data, size);
    std::uint64_t produced = 0;
    Huffman literals, distances;
    for (;;) {
        const std::size_t header = in.position();
        const bool final = in.take(1) != 0;
        const std::uint32_t type = in.take(2);
        bool ok = false;
        if (type == 0) {
            in.alignToByte();
            const std::uint32_t length = in.take(16);
            const std::uint32_t complement = in.take(16);
            ok = (length ^ 0xFFFF) == complement;
            if (ok) {
                in.skipBytes(length);
                produced += length;
                ok = produced <= maxDecoded;
            }
        } else if (type == 1) {
            ok = skipCompressedBlock(in, fixedTables().first, fixedTables().second, produced, maxDecoded);
        } else if (type == 2) {
            ok = readDynamicTables(in, literals, distances) &&
                 skipCompressedBlock(in, literals, distances, produced, maxDecoded);
        }
        if (!ok || in.overrun())
            return std::nullopt;
        if (final)
            return StreamEnd{header, in.position(), produced};
    }
}

} // namespace glintfold::DeflateScan
