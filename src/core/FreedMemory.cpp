/*
 * Thin wrappers over glibc's malloc_trim and mallopt, affecting the whole process.
 */
#include "FreedMemory.h"

#include <malloc.h>

namespace glintfold {

void giveBackFreedMemory() {
    ::malloc_trim(0);
}

void mapLargeBuffersApart() {
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

} // namespace glintfold
