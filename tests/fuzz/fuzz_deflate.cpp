// The deflate decoder both ways: the encoder's strip walker over memory, and the streaming inflater
// fed in small, uneven pieces. Both must agree on whether a raw stream is valid.
#include "DeflateScan.h"
#include "Inflater.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace glintfold;
    const auto walked = DeflateScan::scan(data, size, 1 << 24);

    // The same bytes as a zlib stream: header 78 9C, then the data, pieces of 1–7 bytes.
    std::size_t at = 0, piece = 0;
    const std::uint8_t header[2] = {0x78, 0x9C};
    const Inflater::Source source = [&](std::uint8_t* into, std::size_t capacity) -> std::size_t {
        if (at < 2) {
            into[0] = header[at++];
            return 1;
        }
        const std::size_t n = std::min({capacity, size - (at - 2), std::size_t(1 + piece++ % 7)});
        std::memcpy(into, data + (at - 2), n);
        at += n;
        return n;
    };
    std::uint64_t produced = 0;
    const Inflater::Sink sink = [&](const std::uint8_t*, std::size_t n) {
        produced += n;
        return true;
    };
    const Inflater::Status status = Inflater::inflate(source, sink, 1 << 24);
    // Whatever the walker accepts decodes to exactly the size it counted (the Adler-32 after it is
    // random here, so the inflater may still refuse the stream as a whole).
    if (walked && status != Inflater::Status::damaged && produced != walked->decodedSize)
        __builtin_trap();
    if (!walked && status == Inflater::Status::ok)
        __builtin_trap();
    return 0;
}
