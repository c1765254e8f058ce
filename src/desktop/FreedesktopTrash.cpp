/*
 * Moves a file into a trash folder by renaming it, and back again. For a move, a trash folder on
 * the file's own device is found or made first, since a rename cannot cross file systems. A name
 * there is then reserved by creating its info record exclusively, and the file is renamed into
 * files/ last. Restoring goes the other way: the file moves back first, then its record goes. The
 * helpers report failure through errno, which the callers turn into the user's message.
 */
#include "FreedesktopTrash.h"

#include "CaptureError.h"
#include "FileWriting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The device of a path, or of its nearest existing ancestor.
std::optional<dev_t> deviceOf(QString path) {
    // Climbs because the trash folder may not exist yet: when ~/.local/share/Trash is missing, the
    // device of ~/.local/share answers for it. The root is its own parent, which ends the loop.
    for (;;) {
        struct stat st;
        if (::stat(native(path).constData(), &st) == 0)
            return st.st_dev;
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return std::nullopt;
        path = parent;
    }
}

// The top directory of the file system that holds `path`: its highest ancestor on the same device.
QString topDirectoryOf(const QString& path) {
    // Starts from the folder that holds the file. With a file system mounted at /mnt/usb,
    // /mnt/usb/a/b.png climbs from /mnt/usb/a to /mnt/usb and stops there, because /mnt is on
    // another device.
    QString dir = QFileInfo(path).absolutePath();
    struct stat st;
    if (::stat(native(dir).constData(), &st) != 0)
        return {};
    const dev_t device = st.st_dev;
    for (;;) {
        const QString parent = QFileInfo(dir).absolutePath();
        if (parent == dir || ::stat(native(parent).constData(), &st) != 0 || st.st_dev != device)
            return dir;
        dir = parent;
    }
}

// A folder of ours: made when missing (owner-only), or already there as a real folder that we own.
// Sets errno when it is not.
bool ownFolder(const QString& path, uid_t uid) {
    // An existing entry is not yet a success: it still has to pass the checks below. mkdir makes
    // one level, so the parent must exist.
    if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow links, so a symbolic link to a folder fails as ENOTDIR.
    if (::lstat(native(path).constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        errno = ENOTDIR;
    else if (st.st_uid != uid)
        errno = EACCES;
    else
        return true;
    return false;
}

bool withFilesAndInfo(const QString& trash, uid_t uid) {
    // The trash folder comes first because the other two are made inside it. The chain stops at
    // the first failure and leaves that errno for the caller.
    return ownFolder(trash, uid) && ownFolder(trash + u"/files"_s, uid) && ownFolder(trash + u"/info"_s, uid);
}

// "capture-0001.png", then "capture-0001.2.png", "capture-0001.3.png", ...
QString candidateName(const QString& name, int attempt) {
    if (attempt == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString number = u'.' + QString::number(attempt);
    // A leading dot does not start an extension: on attempt 2 ".profile" becomes ".profile.2",
    // while "a.tar.gz" becomes "a.tar.2.gz".
    return dot > 0 ? name.left(dot) + number + name.mid(dot) : name + number;
}

// One write may take fewer bytes than asked, so it goes on from where the last one stopped, and
// repeats a call that a signal interrupted.
bool writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

} // namespace

FreedesktopTrash::FreedesktopTrash(QString dataHome, uid_t uid)
    : m_dataHome(std::move(dataHome))
    , m_uid(uid) {}

FreedesktopTrash FreedesktopTrash::forCurrentUser() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + u"/.local/share"_s;
    return FreedesktopTrash(dataHome, ::getuid());
}

std::optional<QString> FreedesktopTrash::trashFor(const QString& path) const {
    struct stat file;
    // A symbolic link is trashed as itself, so the device that counts is the link's, not its
    // target's.
    if (::lstat(native(path).constData(), &file) != 0)
        return std::nullopt;
    const QString home = m_dataHome + u"/Trash"_s;
    if (deviceOf(home) == file.st_dev) {
        // mkpath makes the missing parents, which ownFolder cannot. When the home trash is on the
        // right device but unusable, the answer is none; the top directory is not tried.
        if (!QDir().mkpath(m_dataHome) || !withFilesAndInfo(home, m_uid))
            return std::nullopt;
        return home;
    }
    const QString top = topDirectoryOf(path);
    if (top.isEmpty())
        return std::nullopt;
    // $topdir/.Trash counts only as a real folder with the sticky bit, so other users cannot swap
    // our part of it.
    const QString shared = top + u"/.Trash"_s;
    struct stat st;
    if (::lstat(native(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString mine = shared + u'/' + QString::number(m_uid);
        if (withFilesAndInfo(mine, m_uid))
            return mine;
    }
    // Reached when the shared folder is missing, is not a sticky real folder, or gives no usable
    // part for this user.
    const QString own = top + u"/.Trash-"_s + QString::number(m_uid);
    if (withFilesAndInfo(own, m_uid))
        return own;
    return std::nullopt;
}

Result<QString, TrashFailure> FreedesktopTrash::moveToTrash(const QString& path) const {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat file;
    if (::lstat(native(absolute).constData(), &file) != 0)
        return TrashFailure{errno == ENOENT ? u"파일이 이미 없습니다."_s : systemErrorDescription(errno)};
    const std::optional<QString> trash = trashFor(absolute);
    if (!trash)
        return TrashFailure{u"휴지통 폴더를 쓸 수 없습니다. "_s + systemErrorDescription(errno)};
    // The home trash records absolute paths; a top directory's trash, paths relative to it.
    const bool home = *trash == m_dataHome + u"/Trash"_s;
    const QString top = topDirectoryOf(absolute);
    // With top "/mnt/usb", "/mnt/usb/a/b.png" is recorded as "a/b.png": 8 characters and the slash
    // are dropped. For top "/" the same cut would take the first letter too, so the absolute path
    // stays.
    const QString recorded = home || top == u"/"_s ? absolute : absolute.mid(top.size() + 1);
    // Percent-encoding keeps slashes but turns a line break in a name into %0A, so the path stays
    // on its one line. The date is local time.
    const QByteArray info =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(recorded, "/") +
        "\nDeletionDate=" + QDateTime::currentDateTime().toString(u"yyyy-MM-ddThh:mm:ss"_s).toLatin1() + '\n';

    const QString name = QFileInfo(absolute).fileName();
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const QString candidate = candidateName(name, attempt);
        const QString infoPath = *trash + u"/info/"_s + candidate + u".trashinfo"_s;
        const QString target = *trash + u"/files/"_s + candidate;
        // The info file, made exclusively, reserves the name.
        const int fd = ::open(native(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return TrashFailure{u"휴지통에 기록을 남길 수 없습니다. "_s + systemErrorDescription(errno)};
        }
        // The record is flushed to disk before the file moves. The descriptor is closed below even
        // when writing failed.
        const bool written = writeAll(fd, info) && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        struct stat st;
        // rename would silently replace a file already there, so the name counts as free only when
        // lstat says ENOENT.
        const bool free = ::lstat(native(target).constData(), &st) != 0 && errno == ENOENT;
        if (written && closed && free &&
            ::rename(native(absolute).constData(), native(target).constData()) == 0)
            return target;
        // Keeps the errno of a failed rename before unlink can change it. Removing the record
        // gives the reserved name back.
        const int error = errno;
        ::unlink(native(infoPath).constData());
        if (written && closed && !free)
            continue; // a file of that name without an info file: try the next name
        return TrashFailure{(written && closed ? u""_s : u"휴지통에 기록을 남길 수 없습니다. "_s) +
                            systemErrorDescription(error)};
    }
    return TrashFailure{u"휴지통에 같은 이름의 파일이 너무 많습니다."_s};
}

Result<Done, TrashFailure> FreedesktopTrash::restore(const QString& trashed, const QString& original) {
    const QFileInfo file(trashed);
    struct stat st;
    if (::lstat(native(trashed).constData(), &st) != 0)
        return TrashFailure{u"휴지통에 파일이 더 이상 없습니다."_s};
    // The original folder is not made again when it has gone.
    if (!QFileInfo(original).absoluteDir().exists())
        return TrashFailure{u"원래 폴더가 없습니다."_s};
    if (const auto failure = FileWriting::moveWithoutReplacing(trashed, original))
        return TrashFailure{failure->alreadyExists() ? u"같은 이름의 파일이 이미 있습니다."_s
                                                     : failure->description()};
    // "…/files/NAME" has its record in "…/info/NAME.trashinfo".
    ::unlink(native(file.absolutePath() + u"/../info/"_s + file.fileName() + u".trashinfo"_s).constData());
    // The file is back by now, so a record that could not be deleted does not make this a failure.
    return Done{};
}

} // namespace glintfold
