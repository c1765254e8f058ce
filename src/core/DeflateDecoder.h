#pragma once

// The one deflate decoder of this program (RFC 1951), shared by the strip walker of the PNG encoder,
// which only counts, and the streaming inflater, which produces bytes. What happens to the decoded
// symbols is the Output's business; this header only turns bits into literals, matches and stored
// runs, and refuses every stream a conforming decoder refuses.

#include <QtEndian>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

namespace glintfold::deflate {

// The decoder's inner loop calls these once or twice per symbol: they must not become calls.
#define GLINTFOLD_HOT [[gnu::always_inline]] inline

inline constexpr int maxCodeLength = 15;
inline constexpr int maxLiteralCodes = 286; // 288 in the fixed code, but 286 and 287 never occur
inline constexpr int maxDistanceCodes = 30;
inline constexpr std::uint32_t windowSize = 32768;
inline constexpr std::uint32_t maxMatchLength = 258;

// Fills up to `capacity` bytes; 0 at the end of the input.
using Source = std::function<std::size_t(std::uint8_t* buffer, std::size_t capacity)>;

// LSB-first bit reader over a byte range or over a Source. Reads past the end yield zeros; overrun()
// tells whether a decoder consumed bits that do not exist.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
        , m_ended(true)
        , m_total(size) {}

    explicit BitReader(Source source)
        : m_source(std::move(source))
        , m_own(new std::uint8_t[bufferSize])
        , m_data(m_own.get())
        , m_size(0) {}

    BitReader(const BitReader&) = delete;
    BitReader& operator=(const BitReader&) = delete;

    GLINTFOLD_HOT std::uint32_t peek(int count) {
        if (m_available < 32)
            refill();
        return std::uint32_t(m_buffer & ((std::uint64_t(1) << count) - 1));
    }
    GLINTFOLD_HOT void consume(int count) {
        m_buffer >>= count;
        m_available -= count;
    }
    GLINTFOLD_HOT std::uint32_t take(int count) {
        if (count == 0)
            return 0;
        const std::uint32_t v = peek(count);
        consume(count);
        return v;
    }
    // Only whole bytes are ever loaded, so the bits left over from the current byte are those of
    // the buffer beyond a multiple of eight.
    void alignToByte() { consume(m_available % 8); }

    // Whole bytes into `out` (or skipped when it is null); the reader must be byte-aligned. False when
    // the input ends first.
    bool readBytes(std::uint8_t* out, std::size_t count) {
        // Bytes already in the bit buffer come first.
        while (count > 0 && m_available >= 8) {
            const auto byte = std::uint8_t(m_buffer);
            consume(8);
            if (out)
                *out++ = byte;
            --count;
        }
        if (count > 0 && m_padded > 0)
            return false;
        // The buffer is empty now, so its next byte is m_data[m_next].
        while (count > 0) {
            if (m_next == m_size && !pull())
                return false;
            const std::size_t n = std::min(count, m_size - m_next);
            if (out) {
                std::memcpy(out, m_data + m_next, n);
                out += n;
            }
            m_next += n;
            count -= n;
        }
        return true;
    }

    // Bits consumed from the start of the input.
    [[nodiscard]] std::size_t position() const {
        return (m_base + m_next) * 8 + m_padded - std::size_t(m_available);
    }
    // Whether more bits were consumed than the input has: the zeros past its end.
    [[nodiscard]] bool overrun() const { return m_padded > std::size_t(m_available); }

private:
    // More input after the bytes not yet taken; false at the end.
    bool pull() {
        if (m_ended)
            return false;
        const std::size_t left = m_size - m_next;
        std::memmove(m_own.get(), m_data + m_next, left);
        m_base += m_next;
        m_next = 0;
        m_size = left;
        while (m_size < bufferSize) {
            const std::size_t n = m_source(m_own.get() + m_size, bufferSize - m_size);
            if (n == 0) {
                m_ended = true;
                break;
            }
            m_size += n;
            m_total += n;
            if (m_size >= 8)
                break;
        }
        return m_size > left;
    }

    void refill() {
        if (m_next + 8 > m_size && !m_ended)
            pull();
        if (m_next + 8 <= m_size) {
            // Eight bytes at once; only whole bytes that fit are counted as read.
            std::uint64_t word;
            std::memcpy(&word, m_data + m_next, 8);
            word = qFromLittleEndian(word);
            m_buffer |= word << m_available;
            const int bytes = (63 - m_available) / 8;
            m_next += std::size_t(bytes);
            m_available += bytes * 8;
            // The bits of the next, uncounted byte go: readBytes may take that byte from m_data.
            m_buffer &= (std::uint64_t(1) << m_available) - 1;
            return;
        }
        while (m_available <= 56) {
            if (m_next < m_size) {
                m_buffer |= std::uint64_t(m_data[m_next++]) << m_available;
            } else {
                m_padded += 8; // zeros past the end
            }
            m_available += 8;
        }
    }

    static constexpr std::size_t bufferSize = 64 * 1024;
    Source m_source;
    std::unique_ptr<std::uint8_t[]> m_own; // the input's bytes, when they come from a Source
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next = 0;
    bool m_ended = false;
    std::size_t m_total = 0;  // bytes the input has given so far
    std::size_t m_base = 0;   // bytes of the input before m_data[0]
    std::size_t m_padded = 0; // zero bits loaded past the end
    std::uint64_t m_buffer = 0;
    int m_available = 0;
};

// A canonical Huffman decoder: codes of up to fastBits bits are found in one table lookup; longer
// (rare) ones are decoded from the code counts. The table stays small because a dynamic block
// rebuilds it, and encoders start a new block every few dozen kilobytes.
class Huffman {
public:
    // `count` is at most 288.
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
    GLINTFOLD_HOT int decode(BitReader& in) const {
        const std::uint32_t bits = in.peek(maxCodeLength);
        const std::uint16_t entry = m_fast[bits & ((1u << fastBits) - 1)];
        if (entry != 0) {
            in.consume(entry & 15);
            return entry >> 4;
        }
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= maxCodeLength; ++len) {
            code |= int((bits >> (len - 1)) & 1);
            const int count = m_count[len];
            if (code - first < count) {
                in.consume(len);
                return m_symbols[index + code - first];
            }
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

namespace detail {

inline constexpr std::uint8_t lengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::uint8_t distanceExtraBits[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
inline constexpr std::uint16_t lengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                 15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::uint16_t distanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::uint8_t codeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                     11, 4,  12, 3, 13, 2, 14, 1, 15};

inline bool readDynamicTables(BitReader& in, Huffman& literals, Huffman& distances) {
    const int literalCount = int(in.take(5)) + 257;
    const int distanceCount = int(in.take(5)) + 1;
    const int codeLengthCount = int(in.take(4)) + 4;
    // Five bits can say 288 literal and 32 distance codes, more than deflate has; zlib refuses such
    // headers, and the lengths below have room for no more.
    if (literalCount > maxLiteralCodes || distanceCount > maxDistanceCodes)
        return false;
    std::uint8_t codeLengthLengths[19] = {};
    for (int i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[codeLengthOrder[i]] = std::uint8_t(in.take(3));
    Huffman codeLengths;
    if (!codeLengths.build(codeLengthLengths, 19))
        return false;

    std::uint8_t lengths[maxLiteralCodes + maxDistanceCodes] = {};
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
    if (lengths[256] == 0)
        return false; // no end-of-block code: the block could never end
    return literals.build(lengths, literalCount) && distances.build(lengths + literalCount, distanceCount);
}

inline const Huffman& fixedLiterals() {
    static const Huffman table = [] {
        std::uint8_t lengths[288];
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        Huffman h;
        h.build(lengths, 288);
        return h;
    }();
    return table;
}

inline const Huffman& fixedDistances() {
    static const Huffman table = [] {
        std::uint8_t lengths[30];
        std::memset(lengths, 5, 30);
        Huffman h;
        h.build(lengths, 30);
        return h;
    }();
    return table;
}

template<typename Output>
bool decodeCompressedBlock(BitReader& in, const Huffman& literals, const Huffman& distances, Output& out) {
    for (;;) {
        const int symbol = literals.decode(in);
        if (symbol < 0 || symbol > 285 || in.overrun())
            return false;
        if (symbol < 256) {
            if (!out.literal(std::uint8_t(symbol)))
                return false;
            continue;
        }
        if (symbol == 256)
            return true;
        const std::uint32_t length = lengthBase[symbol - 257] + in.take(lengthExtraBits[symbol - 257]);
        const int code = distances.decode(in);
        if (code < 0 || code >= maxDistanceCodes)
            return false;
        const std::uint32_t distance = distanceBase[code] + in.take(distanceExtraBits[code]);
        if (!out.match(length, distance))
            return false;
    }
}

} // namespace detail

// Where the last block of a raw deflate stream begins and where the stream ends, in bits.
struct Blocks {
    std::size_t finalHeaderBit = 0; // the BFINAL bit of the last block
    std::size_t endBit = 0;         // one past the last bit of the last block
};

// Decodes one raw deflate stream into `out`, which takes
//   bool literal(std::uint8_t), bool match(std::uint32_t length, std::uint32_t distance),
//   bool stored(BitReader&, std::uint32_t length)
// and refuses (false) whatever it cannot or will not take, such as a distance before its data.
template<typename Output> bool decode(BitReader& in, Output& out, Blocks* blocks = nullptr) {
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
            ok = (length ^ 0xFFFF) == complement && !in.overrun() && out.stored(in, length);
        } else if (type == 1) {
            ok = detail::decodeCompressedBlock(in, detail::fixedLiterals(), detail::fixedDistances(), out);
        } else if (type == 2) {
            ok = detail::readDynamicTables(in, literals, distances) &&
                 detail::decodeCompressedBlock(in, literals, distances, out);
        }
        if (!ok || in.overrun())
            return false;
        if (final) {
            if (blocks)
                *blocks = Blocks{header, in.position()};
            return true;
        }
    }
}

#undef GLINTFOLD_HOT

} // namespace glintfold::deflate
