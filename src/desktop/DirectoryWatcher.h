#pragma once

#include "DesktopServices.h"

#include <QHash>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace glintfold {

// Watches one folder's own entries (not subfolders) and what is written to the files in it, with
// inotify, and the folder itself coming and going: inotify forgets a deleted folder, so the nearest
// folder above it is watched too, and a folder made again (or made for the first time) is watched
// again.
//
// A file written in place (an editor saving the order file, a shell's `>`) changes no entry of the
// folder: a folder watch tells of it only as a close after writing (IN_CLOSE_WRITE), which Qt's
// QFileSystemWatcher does not ask for. Where inotify has no instance or watch left (the per-user
// limits, fs.inotify.max_user_instances and max_user_watches, used up by other programs), the folder
// and the given files are looked at every two seconds instead, as QFileSystemWatcher's poller does.
class DirectoryWatcher final : public FolderWatch {
public:
    static constexpr int pollMilliseconds = 2000;

    DirectoryWatcher(const QString& folder, const QStringList& files, FolderWatching::OnChange onChange);
    ~DirectoryWatcher() override;

    [[nodiscard]] bool polling() const override { return m_polling; }

private:
    // Watches the folder when it is one, and the nearest existing folder above it; false when inotify
    // refused a watch for want of watches.
    bool arm();
    void readEvents();
    void startPolling();
    // What polling compares: the folder's and the files' stamps (FileWriting::fileStamp).
    [[nodiscard]] QByteArray look() const;

    QString m_folder;
    QStringList m_files;
    FolderWatching::OnChange m_onChange;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_folderWatch = -1; // -1 while the folder is not watched
    int m_aboveWatch = -1;
    QString m_above;
    bool m_present = false;
    bool m_polling = false;
    QTimer m_poll;
    QByteArray m_lastLook;
};

} // namespace glintfold
