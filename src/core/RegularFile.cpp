/*
 * Opens a path only if it leads to a regular file, then serves reads at a position the object
 * keeps itself. read() answers from a 64 KB window of the file when it can and otherwise calls
 * pread, which leaves the descriptor's own offset alone. seek() only moves the position, so the
 * window survives it and may still serve later reads.
 */
#include "RegularFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glintfold {

namespace {
constexpr std::int64_t bufferSize = 64 * 1024;
}

std::optional<RegularFile> RegularFile::open(const QString& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // The open descriptor is examined, not the path, so the answer holds for this very file even
    // if the name is replaced meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return RegularFile(fd, std::int64_t(st.st_size),
                       std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
}

RegularFile::RegularFile(int fd, std::int64_t size, std::int64_t modifiedNs)
    : m_fd(fd)
    , m_size(size)
    , m_modifiedNs(modifiedNs)
    , m_buffer(new char[bufferSize]) {}

// The member initialisers run first, so m_fd is -1 here and the assignment finds nothing to close.
RegularFile::RegularFile(RegularFile&& other) noexcept {
    *this = std::move(other);
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        // The source gives up the descriptor, so its destructor does not close what this object
        // now owns.
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_modifiedNs = other.m_modifiedNs;
        m_position = other.m_position;
        m_buffer = std::move(other.m_buffer);
        m_buffered = other.m_buffered;
        m_bufferStart = other.m_bufferStart;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::int64_t RegularFile::read(void* into, std::int64_t count) {
    auto* out = static_cast<char*>(into);
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t inBuffer = m_bufferStart + m_buffered - m_position;
        // Both tests are needed after a seek backwards: with a window of 100 bytes at 1000 and
        // position 50, inBuffer is 1050 although the window holds nothing for that position.
        if (inBuffer > 0 && m_position >= m_bufferStart) {
            const std::int64_t n = std::min(inBuffer, count - done);
            std::memcpy(out + done, m_buffer.get() + (m_position - m_bufferStart), std::size_t(n));
            done += n;
            m_position += n;
            continue;
        }
        // Large reads go straight into the caller's memory; small ones through the buffer.
        const bool direct = count - done >= bufferSize;
        char* target = direct ? out + done : m_buffer.get();
        const std::int64_t want = direct ? count - done : bufferSize;
        ssize_t n;
        do {
            n = ::pread(m_fd, target, std::size_t(want), off_t(m_position));
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            break;
        if (direct) {
            done += n;
            m_position += n;
        } else {
            // Nothing is delivered yet: the next turn of the loop copies from the refilled window.
            m_bufferStart = m_position;
            m_buffered = n;
        }
    }
    return done;
}

int RegularFile::duplicateDescriptor() const {
    return ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
}

bool RegularFile::seek(std::int64_t offset) {
    if (offset < 0 || offset > m_size)
        return false;
    m_position = offset;
    return true;
}

std::optional<QByteArray> RegularFile::readAll(std::int64_t limit) {
    QByteArray bytes;
    // Reading can pass m_size if the file has grown, hence the floor of 0.
    const std::int64_t expected = std::max<std::int64_t>(0, m_size - m_position);
    if (expected > limit)
        return std::nullopt;
    bytes.resize(qsizetype(expected));
    const std::int64_t n = read(bytes.data(), expected);
    if (n != expected)
        return std::nullopt;
    // A file that grew since it was opened is read no further than it was then.
    return bytes;
}

} // namespace glintfold
