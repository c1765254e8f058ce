#include "FileWriting.h"

#include "CaptureError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold::FileWriting {

// A single write may take only part of the data, so the loop moves on by what was accepted: of
// 10000 bytes with 4096 taken, the next call offers the remaining 5904. A size of zero succeeds
// without any write.
bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

namespace {

bool writeAll(int fd, const QByteArray& bytes) {
    // The qualification is needed: within the unnamed namespace the plain name finds this
    // two-argument overload and hides the outer one.
    return FileWriting::writeAll(fd, bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

bool WriteFailure::alreadyExists() const {
    return errorNumber == EEXIST;
}

QString WriteFailure::description() const {
    return systemErrorDescription(errorNumber);
}

namespace {

std::atomic<NewFileWay> firstNewFileWay = NewFileWay::unnamedFile;

bool allowed(NewFileWay way) {
    return int(way) >= int(firstNewFileWay.load());
}

// The bytes into a descriptor, with the permissions a new file of the user gets, and to the disk.
// A file system without permissions (exFAT, FAT) refuses the mode; the bytes are what matters.
int fill(int fd, const QByteArray& bytes) {
    if (::fchmod(fd, 0666 & ~currentUmask()) != 0 && errno != EPERM && errno != ENOTSUP)
        return errno;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        return errno;
    return 0;
}

// The errors of link() and renameat2() that mean "this file system does not do that", not "no".
bool notOffered(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL || error == EMLINK;
}

// Gives the written temporary its final name without ever replacing another file: 0, the temporary
// gone; or an errno, the temporary left.
int nameTemporary(const QByteArray& temporary, const QByteArray& name) {
    if (allowed(NewFileWay::hardLink)) {
        if (::link(temporary.constData(), name.constData()) == 0) {
            ::unlink(temporary.constData());
            return 0;
        }
        if (!notOffered(errno))
            return errno;
    }
    if (allowed(NewFileWay::renameNoReplace)) {
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (!notOffered(errno))
            return errno;
    }
    // Claims the name with a file of our own, then replaces exactly that file.
    const int claim = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0)
        return errno;
    struct stat claimed, now;
    const bool known = ::fstat(claim, &claimed) == 0;
    ::close(claim);
    // Someone else's file under the name since (a program that removed ours and wrote its own) is left.
    if (!known || ::lstat(name.constData(), &now) != 0 || now.st_ino != claimed.st_ino ||
        now.st_dev != claimed.st_dev || now.st_size != 0)
        return EEXIST;
    if (::rename(temporary.constData(), name.constData()) != 0) {
        const int error = errno;
        ::unlink(name.constData());
        return error;
    }
    return 0;
}

} // namespace

void setFirstNewFileWay(NewFileWay way) {
    firstNewFileWay = way;
}

std::optional<WriteFailure> moveWithoutReplacing(const QString& from, const QString& to) {
    if (const int error = nameTemporary(QFile::encodeName(from), QFile::encodeName(to)))
        return WriteFailure{error};
    return std::nullopt;
}

// Must stay in step with the template in writeNewFile: ".a.png.Ab12Cd" matches, "a.png" does not.
bool isNewFileTemporary(const QString& name) {
    // ".NAME.XXXXXX": a picture's name, and mkostemp's six characters after it
    static const QRegularExpression pattern(u"^\\..+\\.(png|jpg)\\.[A-Za-z0-9]{6}$"_s);
    return pattern.match(name).hasMatch();
}

std::optional<WriteFailure> writeNewFile(const QString& path, const QByteArray& bytes,
                                         const std::function<void()>& beforeLink) {
    const QFileInfo target(path);
    const QByteArray native = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    if (allowed(NewFileWay::unnamedFile)) {
        const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            int error = fill(fd, bytes);
            if (error == 0 && beforeLink)
                beforeLink();
            // The unnamed file gets its name; an existing name is never replaced (EEXIST).
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            if (error == 0 &&
                ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native.constData(), AT_SYMLINK_FOLLOW) != 0)
                error = errno;
            if (::close(fd) != 0 && error == 0)
                error = errno;
            // A file system that makes unnamed files but cannot link them: the named way below.
            if (error == 0 || !notOffered(error))
                return error == 0 ? std::nullopt : std::optional(WriteFailure{error});
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            // EOPNOTSUPP, EISDIR (a kernel or file system without unnamed files): the named way below.
            return WriteFailure{errno};
        }
    }
    QByteArray temporary = folder + "/." + QFile::encodeName(target.fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return WriteFailure{errno};
    // Locked while written: a clean-up of leftovers leaves it alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    int error = fill(fd, bytes);
    if (error == 0 && beforeLink)
        beforeLink();
    if (error == 0)
        error = nameTemporary(temporary, native);
    if (error != 0)
        ::unlink(temporary.constData());
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error == 0 ? std::nullopt : std::optional(WriteFailure{error});
}

QString fileStamp(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QString::number(qulonglong(st.st_dev)) + u'-' + QString::number(qulonglong(st.st_ino)) + u'-' +
           QString::number(qlonglong(st.st_size)) + u'-' + QString::number(qlonglong(st.st_mtim.tv_sec)) +
           u'.' + QString::number(qlonglong(st.st_mtim.tv_nsec)) + u'-' +
           QString::number(qlonglong(st.st_ctim.tv_sec)) + u'.' +
           QString::number(qlonglong(st.st_ctim.tv_nsec));
}

bool outOfResources(int errorNumber) {
    return errorNumber == EMFILE || errorNumber == ENFILE || errorNumber == ENOMEM || errorNumber == ENOBUFS;
}

mode_t currentUmask() {
    // umask() can only be read by setting it, which races with other threads creating files;
    // Linux shows it in /proc (since 4.7).
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is octal text: "0022" is read as 022, which is 18 in decimal.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    return 022;
}

// On success the caller owns the descriptor, and the lock lasts as long as it stays open. O_EXCL
// refuses an existing path, and errno still tells the reason when nothing is returned.
std::optional<int> createLockedTemporary(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::nullopt;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        errno = error;
        return std::nullopt;
    }
    return fd;
}

void removeStaleTemporaries(const QString& folder, const std::function<bool(const QString& name)>& isOurs) {
    const auto entries = listDirectory(folder);
    if (!entries)
        return;
    const QByteArray base = QFile::encodeName(folder) + '/';
    for (const DirectoryEntry& e : *entries) {
        if (!e.isFile || !isOurs(e.name))
            continue;
        const QByteArray path = base + QFile::encodeName(e.name);
        // O_NOFOLLOW rejects links, which listDirectory may report as files, and O_NONBLOCK keeps
        // a pipe that has taken the name from blocking the open.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        // A writer creates its file before locking it, so an empty one gets a minute's grace: at
        // 10 seconds old it stays, at 90 it goes. An unlocked file with content goes at any age.
        const bool fresh = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                           (st.st_size == 0 && ::time(nullptr) - st.st_mtim.tv_sec < 60);
        if (!locked && !fresh)
            ::unlink(path.constData());
        ::close(fd);
    }
}

int makeFolders(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat st;
    if (::stat(QFile::encodeName(absolute).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const QString above = QFileInfo(absolute).absolutePath();
    if (above != absolute) {
        if (const int error = makeFolders(above))
            return error;
    }
    if (::mkdir(QFile::encodeName(absolute).constData(), 0777) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

bool ownFolder(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        if (!QDir().mkpath(info.absolutePath()))
            return false;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid();
}

std::optional<WriteFailure> replaceFile(const QString& path, const QByteArray& bytes,
                                        std::optional<mode_t> mode) {
    const QFileInfo target(path);
    const QString hidden = u'.' + target.fileName() + u'.';
    removeStaleTemporaries(target.absolutePath(), [&hidden](const QString& name) {
        return name.size() == hidden.size() + 6 && name.startsWith(hidden);
    });
    QByteArray temp = QFile::encodeName(target.absolutePath() + u'/' + hidden + QStringLiteral("XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return WriteFailure{errno};
    // Locked while written: a later write of this target leaves it alone until it is done.
    ::flock(fd, LOCK_EX | LOCK_NB);
    struct stat old;
    const QByteArray native = QFile::encodeName(path);
    ::fchmod(fd, mode                                    ? *mode
                 : ::stat(native.constData(), &old) == 0 ? old.st_mode & 07777
                                                         : 0666 & ~currentUmask());
    int error = 0;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno;
    // Renamed while still open, and so still locked: nobody takes it for a leftover in between.
    if (error == 0 && ::rename(temp.constData(), native.constData()) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        return WriteFailure{error};
    }
    return std::nullopt;
}

QString DestinationRefusal::description() const {
    switch (why) {
    case Why::folderMissing:
        return u"저장할 폴더가 없습니다."_s;
    case Why::notRegularFile:
        return u"그 자리에 있는 것이 일반 파일이 아니어서 바꿀 수 없습니다."_s;
    case Why::readOnly:
        return u"읽기 전용 파일이어서 바꿀 수 없습니다."_s;
    case Why::tooManyLinks:
        return systemErrorDescription(ELOOP);
    case Why::other:
        break;
    }
    return systemErrorDescription(errorNumber);
}

// Follows links one hop per round, so a dangling link leads to a new file at the place it points
// to. The result carries permission bits only when the file exists.
std::variant<Destination, DestinationRefusal> destinationFor(const QString& path) {
    using Why = DestinationRefusal::Why;
    QString current = QFileInfo(path).absoluteFilePath();
    // The bound ends cycles: a link to itself runs out of hops and is reported as ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray native = QFile::encodeName(current);
        struct stat st;
        if (::lstat(native.constData(), &st) != 0) {
            if (errno != ENOENT)
                return DestinationRefusal{Why::other, errno};
            // A new file: its folder must be there (and be a folder).
            struct stat folder;
            const QByteArray parent = QFile::encodeName(QFileInfo(current).absolutePath());
            if (::stat(parent.constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
                return DestinationRefusal{Why::folderMissing, ENOENT};
            return Destination{current, std::nullopt};
        }
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(4096, '\0');
            const ssize_t n = ::readlink(native.constData(), target.data(), std::size_t(target.size()));
            // readlink cuts silently, so a completely filled buffer may hold a shortened path and
            // is refused.
            if (n <= 0 || n >= target.size())
                return DestinationRefusal{Why::other, n < 0 ? errno : ENAMETOOLONG};
            target.truncate(n);
            const QString resolved = QFile::decodeName(target);
            // A relative target counts from the link's folder, not the working directory:
            // "../c.png" in /a/b becomes /a/b/../c.png.
            current = QFileInfo(resolved).isAbsolute() ? resolved
                                                       : QFileInfo(current).absolutePath() + u'/' + resolved;
            current = QFileInfo(current).absoluteFilePath();
            continue;
        }
        if (!S_ISREG(st.st_mode))
            return DestinationRefusal{Why::notRegularFile, 0};
        // Marked read-only is refused also where the user could write it anyway (root).
        if ((st.st_mode & 0222) == 0)
            return DestinationRefusal{Why::readOnly, EACCES};
        if (::access(native.constData(), W_OK) != 0)
            return DestinationRefusal{errno == EACCES || errno == EROFS ? Why::readOnly : Why::other, errno};
        return Destination{current, mode_t(st.st_mode & 07777)};
    }
    return DestinationRefusal{Why::tooManyLinks, ELOOP};
}

QString escapedName(QByteArrayView raw) {
    const QString decoded = QString::fromUtf8(raw);
    if (decoded.toUtf8() == raw)
        return decoded;
    // Not UTF-8 as a whole: pieces of it may still look like UTF-8 by chance (CP949's 회 begins with
    // a valid pair), so everything but printable ASCII is shown as its bytes.
    QString out;
    for (const char c : raw) {
        if (c >= 0x20 && c < 0x7f && c != '\\')
            out += QLatin1Char(c);
        else
            out += u"\\x"_s + QString::number(uchar(c), 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

std::optional<QList<DirectoryEntry>> listDirectory(const QString& path, QList<QByteArray>* undecodable) {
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
        if (QFile::encodeName(name) != QByteArrayView(raw)) {
            if (undecodable)
                undecodable->append(QByteArray(raw));
            continue;
        }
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
