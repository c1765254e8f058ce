// Thumbnails of any PNG: chunk reader, inflater, unfiltering, every pixel format, Adam7, averaging.
#include "FuzzFile.h"
#include "PngThumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzFile memory(data, size);
    std::optional<glintfold::RegularFile> file = glintfold::RegularFile::open(memory.path());
    if (!file)
        return 0;
    // Small limits: a fuzzer's input must not cost seconds.
    const auto thumb = glintfold::PngThumbnail::decode(*file, 64, 1 << 22);
    if (thumb && (thumb->isNull() || thumb->width() > 64 || thumb->height() > 64))
        __builtin_trap();
    return 0;
}
