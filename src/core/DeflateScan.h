#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace glintfold::DeflateScan {

// Where a raw deflate stream's last block begins and where the stream ends, in bits from the start
// (bit 0 is the lowest bit of the first byte).
struct StreamEnd {
    std::size_t finalHeaderBit = 0; // the BFINAL bit of the last block
    std::size_t endBit = 0;         // one past the last bit of the last block
    std::uint64_t decodedSize = 0;  // bytes the stream decodes to
};

// Walks the blocks of a raw deflate stream, decoding symbols but producing no output. Needed to join
// independently compressed strips into one stream: libdeflate can neither flush nor leave out the
// final-block flag. Also a cheap proof that a stream decodes: every symbol is decoded, every
// back-reference must point into data already produced, and the decoded size is counted.
// None when the data is not a complete, valid deflate stream or would decode to more than maxDecoded.
[[nodiscard]] std::optional<StreamEnd> scan(const std::uint8_t* data, std::size_t size,
                                            std::uint64_t maxDecoded = UINT64_MAX);

} // namespace glintfold::DeflateScan
