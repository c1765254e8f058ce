/*
 * Maps anonymous memory in whole 2 MiB units and unmaps it when the owner goes, with moves leaving
 * the source empty. A failed mapping gives an empty buffer, not an exception, so callers test it
 * before use.
 */
#include "LargeBuffer.h"

#include <sys/mman.h>
#include <utility>

namespace glintfold {

namespace {
constexpr std::size_t hugePage = std::size_t(2) << 20;

std::size_t mappedSize(std::size_t size) {
    // Rounds up: 3 MiB becomes 4 MiB, and 0 stays 0, which mmap refuses.
    return (size + hugePage - 1) / hugePage * hugePage;
}
} // namespace

LargeBuffer::LargeBuffer(std::size_t size)
    : m_size(size) {
    m_mapped = mappedSize(size);
    void* p = ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        m_size = m_mapped = 0;
        return;
    }
    ::madvise(p, m_mapped, MADV_HUGEPAGE); // a hint: without huge pages it works all the same
    m_data = static_cast<std::uint8_t*>(p);
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        release(m_data, m_size);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

LargeBuffer::~LargeBuffer() {
    release(m_data, m_size);
}

std::uint8_t* LargeBuffer::take() {
    // The size is cleared too, so a caller must note size() before this call to be able to release
    // the memory.
    m_size = m_mapped = 0;
    return std::exchange(m_data, nullptr);
}

// Takes the size originally asked for; the mapped length is worked out again from it.
void LargeBuffer::release(std::uint8_t* data, std::size_t size) {
    if (data)
        ::munmap(data, mappedSize(size));
}

} // namespace glintfold
