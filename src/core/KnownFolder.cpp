#include "KnownFolder.h"

#include "CaptureNaming.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace glintfold {

namespace {

constexpr uint32_t watchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose entries may change without a notice on this machine: the network ones, and FUSE,
// behind which sshfs and the like serve another machine's files.
bool changesWithoutNotice(const QString& folder) {
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return true;
    constexpr std::array<unsigned long, 12> elsewhere{
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x65735546, // FUSE
        0x01021997, // 9P
        0x00C36400, // Ceph
        0x6B414653, // AFS
        0x5346414F, // OpenAFS
        0x73757245, // Coda
        0x01161970, // GFS2
        0x7461636F, // OCFS2
    };
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
    return std::find(elsewhere.begin(), elsewhere.end(), type) != elsewhere.end();
}

} // namespace

KnownFolder::KnownFolder(Lister lister)
    : m_lister(std::move(lister)) {
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

KnownFolder::~KnownFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void KnownFolder::setLister(Lister lister) {
    m_lister = std::move(lister);
    forget();
}

void KnownFolder::forget() {
    if (m_watch >= 0)
        ::inotify_rm_watch(m_fd, m_watch);
    m_watch = -1;
    m_known = false;
    m_names.clear();
    m_numbers.clear();
}

std::optional<std::int64_t> KnownFolder::nextIndex(const QString& folder, const QString& prefix) {
    if (folder != m_folder) {
        forget();
        m_folder = folder;
    }
    readNotices();
    // A folder renamed with its parent keeps its watch and no notice says so: the path must still lead
    // to the folder watched.
    struct stat st {};
    const bool there = ::stat(QFile::encodeName(folder).constData(), &st) == 0;
    if (m_known && (!there || st.st_dev != m_device || st.st_ino != m_inode))
        forget();
    if (!m_known && !learn(folder))
        return std::nullopt;
    if (prefix != m_prefix) {
        m_prefix = prefix;
        m_numbers.clear();
        for (const QString& name : std::as_const(m_names))
            if (const auto n = CaptureNaming::index(name, prefix))
                m_numbers.insert(*n);
    }
    return m_numbers.empty() ? 1 : *m_numbers.rbegin() + 1;
}

bool KnownFolder::learn(const QString& folder) {
    const bool watchable = m_fd >= 0 && !changesWithoutNotice(folder);
    if (watchable) {
        // Watched before it is listed, so nothing that changes after the listing goes unnoticed; what
        // the queue still holds from before is about an older listing.
        m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), watchedEvents);
        readNotices();
    }
    const auto names = m_lister(folder);
    struct stat st {};
    if (!names || m_watch < 0 || ::stat(QFile::encodeName(folder).constData(), &st) != 0) {
        // Without a watch, what a listing found holds for this capture only.
        forget();
        m_prefix.clear();
        if (names)
            for (const QString& name : *names)
                m_names.insert(name);
        return names.has_value();
    }
    m_names = QSet<QString>(names->begin(), names->end());
    m_prefix.clear();
    m_numbers.clear();
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_known = true;
    readNotices(); // what changed while it was listed
    return true;
}

void KnownFolder::readNotices() {
    if (m_fd < 0)
        return;
    alignas(inotify_event) std::array<char, 16384> buffer;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer.data(), buffer.size());
        if (got <= 0)
            return; // EAGAIN: nothing more
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                forget();
                continue;
            }
            if (!m_known || event.wd != m_watch)
                continue;
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                forget();
                continue;
            }
            const QString entry = QFile::decodeName(QByteArray(name));
            if (event.mask & (IN_CREATE | IN_MOVED_TO))
                add(entry);
            else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                remove(entry);
        }
    }
}

void KnownFolder::taken(const QString& name) {
    add(name);
}

void KnownFolder::add(const QString& name) {
    if (m_names.contains(name))
        return;
    m_names.insert(name);
    if (const auto n = CaptureNaming::index(name, m_prefix); n && !m_prefix.isEmpty())
        m_numbers.insert(*n);
}

void KnownFolder::remove(const QString& name) {
    if (!m_names.remove(name))
        return;
    if (const auto n = CaptureNaming::index(name, m_prefix); n && !m_prefix.isEmpty())
        if (const auto at = m_numbers.find(*n); at != m_numbers.end())
            m_numbers.erase(at);
}

} // namespace glintfold
