#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Streaming zlib decompression in bounded memory: the input comes in pieces from a source and the
// output goes to a sink in pieces, so a file of any size is inflated with a few hundred kilobytes.
// (libdeflate, fast as it is, wants the whole input and the whole output in memory at once.)
namespace glintfold::Inflater {

// Fills up to `capacity` bytes; 0 at the end of the input.
using Source = std::function<std::size_t(std::uint8_t* buffer, std::size_t capacity)>;
// Takes the next decoded bytes; false stops the inflation.
using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// The largest piece a sink is given.
inline constexpr std::size_t maxPiece = 256 * 1024;

enum class Status {
    ok,      // a complete zlib stream, its Adler-32 correct
    damaged, // not a valid zlib stream, cut short, or more than maxOutput bytes
    stopped, // the sink said stop
};

// Inflates the one zlib stream at the start of the source. Bytes after its checksum are not read.
[[nodiscard]] Status inflate(const Source& source, const Sink& sink, std::uint64_t maxOutput);

} // namespace glintfold::Inflater
