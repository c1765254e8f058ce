#include "DeflateScan.h"

#include "DeflateDecoder.h"

namespace glintfold::DeflateScan {

namespace {

// Counts what the stream decodes to, and proves every back-reference points into data produced.
struct Counter {
    std::uint64_t produced = 0;
    std::uint64_t limit = 0;

    bool literal(std::uint8_t) { return ++produced <= limit; }
    bool match(std::uint32_t length, std::uint32_t distance) {
        if (distance > produced) // before the start of the data
            return false;
        produced += length;
        return produced <= limit;
    }
    bool stored(deflate::BitReader& in, std::uint32_t length) {
        produced += length;
        return produced <= limit && in.readBytes(nullptr, length) && !in.overrun();
    }
};

} // namespace

std::optional<StreamEnd> scan(const std::uint8_t* data, std::size_t size, std::uint64_t maxDecoded) {
    deflate::BitReader in(data, size);
    Counter counter{0, maxDecoded};
    deflate::Blocks blocks;
    if (!deflate::decode(in, counter, &blocks))
        return std::nullopt;
    return StreamEnd{blocks.finalHeaderBit, blocks.endBit, counter.produced};
}

} // namespace glintfold::DeflateScan
