#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace glintfold {

// A file from outside opened for reading, only when it is a regular file: a FIFO, a device or a
// socket under an image's or the order file's name would block the reader or never end. Reads are
// buffered, so small reads (chunk headers) cost no system call each.
class RegularFile {
public:
    // None when the path is missing, unreadable or not a regular file (links are followed).
    [[nodiscard]] static std::optional<RegularFile> open(const QString& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // Size and modification time when it was opened.
    [[nodiscard]] std::int64_t size() const { return m_size; }
    [[nodiscard]] std::int64_t modifiedNs() const { return m_modifiedNs; }
    [[nodiscard]] std::int64_t position() const { return m_position; }

    // Up to `count` bytes; fewer only at the end of the file or on an error.
    [[nodiscard]] std::int64_t read(void* into, std::int64_t count);
    // Exactly `count` bytes, or false.
    [[nodiscard]] bool readExactly(void* into, std::int64_t count) { return read(into, count) == count; }
    // Skips or goes back; false beyond the end.
    [[nodiscard]] bool seek(std::int64_t offset);
    // A second descriptor of the same open file, for a reader that wants one (its offset is 0:
    // this class reads with pread). The caller closes it. -1 on failure.
    [[nodiscard]] int duplicateDescriptor() const;
    // The rest of the file, at most `limit` bytes; none when it is longer or cannot be read.
    [[nodiscard]] std::optional<QByteArray> readAll(std::int64_t limit);

private:
    explicit RegularFile(int fd, std::int64_t size, std::int64_t modifiedNs);

    int m_fd = -1;
    std::int64_t m_size = 0;
    std::int64_t m_modifiedNs = 0;
    std::int64_t m_position = 0; // of the next byte the caller reads
    std::unique_ptr<char[]> m_buffer;
    std::int64_t m_buffered = 0; // bytes in the buffer from m_bufferStart
    std::int64_t m_bufferStart = 0;
};

} // namespace glintfold
