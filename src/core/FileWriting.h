#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The two ways this program puts bytes on disk. Both leave either the whole content or nothing under
// the final name; failures carry an errno so callers can tell "already exists" apart and describe the
// rest in Korean.
namespace glintfold::FileWriting {

struct WriteFailure {
    int errorNumber = 0;
    [[nodiscard]] bool alreadyExists() const;
    [[nodiscard]] QString description() const;
};

// Creates the file exclusively (O_CREAT|O_EXCL) and writes all bytes. A write that fails half-way
// removes the partial file again.
[[nodiscard]] std::optional<WriteFailure> writeNewFile(const QString& path, const QByteArray& bytes);

// Writes a hidden temporary file beside the target and renames it over the target, so a reader sees
// the old content or the new, never half of it.
[[nodiscard]] std::optional<WriteFailure> replaceFile(const QString& path, const QByteArray& bytes);

// Lists the entry names of a directory (hidden ones included, "." and ".." not), with whether each is
// a regular file or a link to one. Names that do not survive the round trip to the file system's
// encoding are left out, since they could not be opened again. None when the folder cannot be read.
struct DirectoryEntry {
    QString name;
    bool isFile = false;
};
[[nodiscard]] std::optional<QList<DirectoryEntry>> listDirectory(const QString& path);

} // namespace glintfold::FileWriting
