#pragma once

// The fuzzers hand readers their input as a file, since that is how the readers meet outside bytes:
// an anonymous in-memory file, opened through /proc.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

class FuzzFile {
public:
    FuzzFile(const std::uint8_t* data, std::size_t size)
        : m_fd(::memfd_create("fuzz", MFD_CLOEXEC)) {
        for (std::size_t at = 0; m_fd >= 0 && at < size;) {
            const ssize_t n = ::write(m_fd, data + at, size - at);
            if (n <= 0)
                break;
            at += std::size_t(n);
        }
    }
    ~FuzzFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    [[nodiscard]] QString path() const { return QStringLiteral("/proc/self/fd/") + QString::number(m_fd); }

private:
    int m_fd;
};
