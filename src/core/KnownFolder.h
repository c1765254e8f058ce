#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <sys/types.h>

namespace glintfold {

// The names in the save folder, kept current by the kernel's notices of its changes (inotify), so that
// numbering a capture does not list a folder of thousands of files again for every press.
//
// It lists the folder when it meets it and again whenever it cannot be sure of what it knows: a notice
// lost (the queue overflowed), the folder removed, moved away or another one put at its path, no watch
// to be had (the per-user limits), or a file system whose files may change without a notice here
// (network and FUSE mounts: another machine's files give none). One thread only.
class KnownFolder {
public:
    // A folder's entry names; none when it cannot be read.
    using Lister = std::function<std::optional<QStringList>(const QString& folder)>;

    explicit KnownFolder(Lister lister);
    ~KnownFolder();
    KnownFolder(const KnownFolder&) = delete;
    KnownFolder& operator=(const KnownFolder&) = delete;

    void setLister(Lister lister);

    // CaptureNaming::nextIndex of the folder's names now; none when the folder cannot be listed.
    [[nodiscard]] std::optional<std::int64_t> nextIndex(const QString& folder, const QString& prefix);
    // A name found taken though it was not known (a file that came without a notice yet).
    void taken(const QString& name);

private:
    void forget();
    void readNotices();
    // Watches and lists the folder; false when it cannot be listed.
    [[nodiscard]] bool learn(const QString& folder);
    void add(const QString& name);
    void remove(const QString& name);

    Lister m_lister;
    int m_fd = -1;
    int m_watch = -1;
    bool m_known = false;
    QString m_folder;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    QSet<QString> m_names;
    // The running numbers of m_prefix among m_names, one entry for each name that has one.
    QString m_prefix;
    std::multiset<std::int64_t> m_numbers;
};

} // namespace glintfold
