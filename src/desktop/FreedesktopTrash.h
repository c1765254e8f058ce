#pragma once

#include "Result.h"

#include <QString>
#include <optional>
#include <sys/types.h>

namespace glintfold {

// Moving files to the Trash as the freedesktop.org Trash standard (1.0) says: into the home
// trash ($XDG_DATA_HOME/Trash, made when missing) for files on its file system; on another file
// system into $topdir/.Trash/$uid (when $topdir/.Trash is a real, sticky folder) or else
// $topdir/.Trash-$uid. An info file records where the file came from, so file managers can put it
// back. Never anywhere else: Qt 6.4's QFile::moveToTrash falls back to files/ and info/ in the
// current directory when the home trash cannot be made, and reports success.
// Why a file could not be moved to the Trash (Korean, for the user).
struct TrashFailure {
    QString why;
};

class FreedesktopTrash {
public:
    // `dataHome` is $XDG_DATA_HOME (or ~/.local/share); `uid` the user's id.
    FreedesktopTrash(QString dataHome, uid_t uid);
    // The user's: from the environment.
    [[nodiscard]] static FreedesktopTrash forCurrentUser();

    // Where the file went; or why it could not be moved (Korean, for the user), the file left where
    // it was.
    [[nodiscard]] Result<QString, TrashFailure> moveToTrash(const QString& path) const;
    // Puts a file moveToTrash took (`trashed`, where it went) back under `original`, never over a
    // file that has taken the name since, and drops its info file; or why not (Korean), the file
    // left in the Trash.
    [[nodiscard]] static Result<Done, TrashFailure> restore(const QString& trashed, const QString& original);

    // The trash folder ("…/Trash", "…/.Trash/1000", "…/.Trash-1000") that takes files of this
    // device, made (with files/ and info/) when missing; none when there is no usable one.
    [[nodiscard]] std::optional<QString> trashFor(const QString& path) const;

private:
    QString m_dataHome;
    uid_t m_uid;
};

} // namespace glintfold
