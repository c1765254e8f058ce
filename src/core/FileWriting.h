#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <variant>

// The two ways this program puts bytes on disk. Both leave either the whole content or nothing under
// the final name; failures carry an errno so callers can tell "already exists" apart and describe the
// rest in Korean.
namespace glintfold::FileWriting {

struct WriteFailure {
    int errorNumber = 0;
    [[nodiscard]] bool alreadyExists() const;
    [[nodiscard]] QString description() const;
};

// Writes a new file that appears under its name only when complete, and never over another. The ways,
// each tried where the one before it is not to be had:
// - unnamedFile: the bytes go into an unnamed file in the folder (O_TMPFILE), linked to the name at the
//   end (linkat fails with "already exists" when the name is taken);
// - hardLink: a hidden locked temporary (".NAME.XXXXXX") is written, linked to the name, then unlinked;
// - renameNoReplace: where the file system has no hard links (exFAT, FAT: USB sticks and SD cards), the
//   temporary is renamed to the name by a rename that refuses to replace (renameat2 RENAME_NOREPLACE);
// - claimedName: where that rename is not offered either (FUSE file systems), the name is first claimed
//   by an exclusive create of an empty file, and the temporary is renamed over that file of our own
//   once it is checked to still be the one we made. The name shows an empty file for that instant,
//   never part of the content.
// A writer killed in between leaves only a temporary (see isNewFileTemporary), or an empty claimed file.
// `beforeLink`, for tests, runs between the writing and the naming.
enum class NewFileWay { unnamedFile, hardLink, renameNoReplace, claimedName };
[[nodiscard]] std::optional<WriteFailure> writeNewFile(const QString& path, const QByteArray& bytes,
                                                       const std::function<void()>& beforeLink = {});
// Whether a name is one of writeNewFile's temporaries of a picture (for removeStaleTemporaries).
[[nodiscard]] bool isNewFileTemporary(const QString& name);

// Moves a file to another name on its own file system without ever replacing a file there: the
// ways writeNewFile names its temporary (a hard link, a rename that refuses to replace, a claimed
// name). On failure the file stays where it was; EEXIST when the name is taken.
[[nodiscard]] std::optional<WriteFailure> moveWithoutReplacing(const QString& from, const QString& to);

// The first way writeNewFile may try; the later ways stay open (tests use it to take each way).
void setFirstNewFileWay(NewFileWay way);

// Writes a hidden temporary file beside the target (".<name>.XXXXXX"), flushes it to the disk and
// renames it over the target, so a reader sees the old content or the new, never half of it. The new
// file gets `mode` where given, else keeps the old one's permissions, or gets those the umask allows.
// The name is replaced, never written through: a link under it is replaced by the file. Temporary
// files of earlier writes of this target that were killed half-way are removed first.
[[nodiscard]] std::optional<WriteFailure> replaceFile(const QString& path, const QByteArray& bytes,
                                                      std::optional<mode_t> mode = std::nullopt);

// Makes a folder and the folders above it that are missing (as mkdir -p): 0, or the errno of the
// step that failed (EROFS, EACCES, EIO, ENOTDIR where a file stands on the way).
[[nodiscard]] int makeFolders(const QString& path);

// A folder of this program's own: made (0700) where missing; none when it is a symbolic link, not a
// folder, or another user's, so that nothing is written where someone else decides.
[[nodiscard]] bool ownFolder(const QString& path);

// A temporary file this program is writing: created exclusively with the permissions the umask
// allows, and locked (flock) for as long as it is open, so that removeStaleTemporaries can tell it
// from one whose writer was killed. None on failure, with errno set.
[[nodiscard]] std::optional<int> createLockedTemporary(const QString& path);
// Removes the files of `folder` whose names `isOurs` accepts and that nobody holds locked: the
// leftovers of writers that were killed. Files just created (empty, under a minute old) are left,
// since their writer may not have locked them yet.
void removeStaleTemporaries(const QString& folder, const std::function<bool(const QString& name)>& isOurs);

// Where a file the user named is to be written, and how: a symbolic link is followed to its target
// (the target is replaced, in its own folder, and the link stays a link), an existing file keeps its
// permissions; a read-only file, or anything that is not a regular file (a FIFO, a device, a folder),
// is refused, as is a destination whose folder is missing.
struct Destination {
    QString path;               // the file to replace, links followed
    std::optional<mode_t> mode; // its permissions, when it exists
};
struct DestinationRefusal {
    enum class Why { folderMissing, notRegularFile, readOnly, tooManyLinks, other };
    Why why = Why::other;
    int errorNumber = 0;
    [[nodiscard]] QString description() const;
};
[[nodiscard]] std::variant<Destination, DestinationRefusal> destinationFor(const QString& path);

// Writes every byte to the descriptor, again after a signal's interruption; false on any failure.
[[nodiscard]] bool writeAll(int fd, const void* data, std::size_t size);

// Which file stands under a path now: its device, inode, size and times to the nanosecond; empty when
// there is none. A file replaced under the same name, or a folder made again, gets another.
[[nodiscard]] QString fileStamp(const QString& path);

// Whether an error is this program's want of something (file handles, memory), not a fault of the
// file it happened on: such a failure fails the whole job instead of passing the file over.
[[nodiscard]] bool outOfResources(int errorNumber);

// The process's file creation mask, read without changing it.
[[nodiscard]] mode_t currentUmask();

// Lists the entry names of a directory (hidden ones included, "." and ".." not), with whether each is
// a regular file or a link to one. Names that do not survive the round trip to the file system's
// encoding (not UTF-8: a CP949 name from an archive made on Korean Windows) are left out, since they
// could not be opened again; their bytes go to `undecodable` where given, so that the caller can say
// so. None when the folder cannot be read.
struct DirectoryEntry {
    QString name;
    bool isFile = false;
};
[[nodiscard]] std::optional<QList<DirectoryEntry>> listDirectory(const QString& path,
                                                                 QList<QByteArray>* undecodable = nullptr);
// A name as the file system gives it, readable: its UTF-8 as it is, every other byte as \xNN.
[[nodiscard]] QString escapedName(QByteArrayView raw);

} // namespace glintfold::FileWriting
