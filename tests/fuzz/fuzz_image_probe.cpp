// The readability check of PDF export: PNG chunks, the streaming inflater and row checks, JPEG
// headers and entropy data.
#include "FuzzFile.h"
#include "ImageProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzFile file(data, size);
    const auto probe = glintfold::ImageProbe::probe(file.path());
    if (probe && (probe->width <= 0 || probe->height <= 0))
        __builtin_trap(); // a probe that passes must describe a real image
    return 0;
}
