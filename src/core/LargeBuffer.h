#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace glintfold {

// Memory for a whole screen's pixels or rows: asked of the kernel in transparent huge pages where it
// allows them (Debian's default is "madvise"), so touching 33 MB costs a few dozen page faults instead
// of eight thousand; on a virtual machine each fault is dear. Not zero-filled by us.
class LargeBuffer {
public:
    LargeBuffer() = default;
    explicit LargeBuffer(std::size_t size);
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    ~LargeBuffer();

    [[nodiscard]] std::uint8_t* data() const { return m_data; }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] explicit operator bool() const { return m_data != nullptr; }
    // Gives up ownership; free the memory with release(pointer, size).
    [[nodiscard]] std::uint8_t* take();
    static void release(std::uint8_t* data, std::size_t size);

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;
};

} // namespace glintfold
