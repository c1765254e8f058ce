/*
 * Checks the two zlib header bytes, then lets the deflate decoder push literals, matches and
 * stored blocks into a window that passes them on to the sink and keeps a running Adler-32. A
 * false from the window ends the decoding, whether the cause is bad data, the output limit or the
 * sink. The final flush must come before the checksum comparison, since only flushed bytes are
 * counted in the Adler-32.
 */
#include "Inflater.h"

#include "DeflateDecoder.h"

#include <libdeflate.h>
#include <memory>

namespace glintfold::Inflater {

namespace {

// The decoded bytes in a sliding buffer: the last 32 KiB stay for back-references, the rest goes to
// the sink whenever the buffer fills.
class Window {
public:
    Window(const Sink& sink, std::uint64_t limit)
        : m_sink(sink)
        , m_limit(limit)
        , m_buffer(new std::uint8_t[capacity + slack]) {}

    [[gnu::always_inline]] bool literal(std::uint8_t byte) {
        if (m_at > highWater && !flush())
            return false;
        m_buffer[m_at++] = byte;
        return ++m_produced <= m_limit;
    }

    [[gnu::always_inline]] bool match(std::uint32_t length, std::uint32_t distance) {
        // Checked before the length is added, so a match can't reach back to bytes that don't
        // exist yet.
        if (distance > m_produced) // before the start of the data
            return false;
        m_produced += length;
        if (m_produced > m_limit || (m_at > highWater && !flush()))
            return false;
        // Taken after the flush above, which may have moved the window and changed m_at.
        std::uint8_t* to = m_buffer.get() + m_at;
        const std::uint8_t* from = to - distance;
        m_at += length;
        if (distance >= 8) {
            // Eight bytes at a time: each word read lies wholly in bytes written before. The last word
            // may run up to seven bytes past the match, into the slack.
            const std::uint8_t* end = to + length;
            do {
                std::uint64_t word;
                std::memcpy(&word, from, 8);
                std::memcpy(to, &word, 8);
                from += 8;
                to += 8;
            } while (to < end);
        } else if (distance == 1) {
            // A run of one byte: the source is the byte just written.
            std::memset(to, *from, length);
        } else {
            // Source and target overlap for distances 2 to 7, so the order matters: distance 3 and
            // length 7 after "abc" give "abcabca", reading bytes this loop has just written.
            for (std::uint32_t i = 0; i < length; ++i)
                to[i] = from[i];
        }
        return true;
    }

    bool stored(deflate::BitReader& in, std::uint32_t length) {
        m_produced += length;
        if (m_produced > m_limit)
            return false;
        while (length > 0) {
            // Stored bytes may fill the buffer past highWater up to capacity; the next literal or
            // match then flushes first.
            if (m_at == capacity && !flush())
                return false;
            const auto n = std::uint32_t(std::min<std::size_t>(length, capacity - m_at));
            if (!in.readBytes(m_buffer.get() + m_at, n) || in.overrun())
                return false;
            m_at += n;
            length -= n;
        }
        return true;
    }

    // Hands what is new to the sink and keeps the window.
    bool flush() {
        const std::size_t fresh = m_at - m_flushed;
        if (fresh > 0) {
            m_adler = libdeflate_adler32(m_adler, m_buffer.get() + m_flushed, fresh);
            if (!m_sink(m_buffer.get() + m_flushed, fresh)) {
                m_stopped = true;
                return false;
            }
        }
        // The last 32 KiB move to the front so later matches still find them. They were already
        // handed over, hence m_flushed is set to m_at below.
        if (m_at > deflate::windowSize) {
            std::memmove(m_buffer.get(), m_buffer.get() + m_at - deflate::windowSize, deflate::windowSize);
            m_at = deflate::windowSize;
        }
        m_flushed = m_at;
        return true;
    }

    [[nodiscard]] std::uint32_t adler() const { return m_adler; }
    [[nodiscard]] bool stopped() const { return m_stopped; }

private:
    static constexpr std::size_t capacity = deflate::windowSize + maxPiece;
    // At or below this mark the longest match still fits before capacity, so one check per match
    // is enough.
    static constexpr std::size_t highWater = capacity - deflate::maxMatchLength;
    static constexpr std::size_t slack = 8;

    const Sink& m_sink;
    std::uint64_t m_limit;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_at = 0;
    std::size_t m_flushed = 0;
    std::uint64_t m_produced = 0;
    // Adler-32 starts at 1, not 0.
    std::uint32_t m_adler = 1;
    bool m_stopped = false;
};

} // namespace

Status inflate(const Source& source, const Sink& sink, std::uint64_t maxOutput) {
    deflate::BitReader in(source);
    const std::uint32_t cmf = in.take(8), flags = in.take(8);
    const bool deflate = (cmf & 0x0F) == 8 && (cmf >> 4) <= 7;
    // The two bytes as a big-endian number must divide by 31: 0x78 0x9C is 30876, or 31 times 996.
    const bool checked = ((cmf << 8) | flags) % 31 == 0;
    const bool presetDictionary = flags & 0x20;
    if (!deflate || !checked || presetDictionary || in.overrun())
        return Status::damaged;

    Window window(sink, maxOutput);
    const bool decoded = deflate::decode(in, window) && window.flush();
    // Asked first, because a sink that stops also makes the decoding fail.
    if (window.stopped())
        return Status::stopped;
    if (!decoded)
        return Status::damaged;
    // Deflate data may end inside a byte; the checksum starts at the next whole one, highest byte
    // first.
    in.alignToByte();
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored = (stored << 8) | in.take(8);
    return !in.overrun() && stored == window.adler() ? Status::ok : Status::damaged;
}

} // namespace glintfold::Inflater
