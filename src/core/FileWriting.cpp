#include "FileWriting.h"

#include "CaptureError.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glintfold::FileWriting {

namespace {

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// Writes, then closes; on any failure the errno of the first failing call.
int writeAndClose(int fd, const QByteArray& bytes, bool sync) {
    int error = 0;
    if (!writeAll(fd, bytes) || (sync && ::fsync(fd) != 0))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

bool WriteFailure::alreadyExists() const {
    return errorNumber == EEXIST;
}

QString WriteFailure::description() const {
    return systemErrorDescription(errorNumber);
}

std::optional<WriteFailure> writeNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return WriteFailure{errno};
    if (const int error = writeAndClose(fd, bytes, false)) {
        // A truncated file under a capture name would be listed as a capture: take it away.
        ::unlink(native.constData());
        return WriteFailure{error};
    }
    return std::nullopt;
}

std::optional<WriteFailure> replaceFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    QByteArray temp = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return WriteFailure{errno};
    ::fchmod(fd, 0644);
    int error = writeAndClose(fd, bytes, true);
    if (error == 0 && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        return WriteFailure{error};
    }
    return std::nullopt;
}

std::optional<QList<DirectoryEntry>> listDirectory(const QString& path) {
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return std::nullopt;
    const int dirFd = ::dirfd(dir);
    QList<DirectoryEntry> entries;
    while (const dirent* e = ::readdir(dir)) {
        const char* raw = e->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        const QString name = QFile::decodeName(raw);
        if (QFile::encodeName(name) != QByteArrayView(raw))
            continue;
        bool isFile = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            isFile = ::fstatat(dirFd, raw, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        entries.append({name, isFile});
    }
    ::closedir(dir);
    return entries;
}

} // namespace glintfold::FileWriting
