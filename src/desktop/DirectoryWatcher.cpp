#include "DirectoryWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

constexpr uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
constexpr uint32_t folderEvents = entryEvents | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

DirectoryWatcher::DirectoryWatcher(const QString& folder, const QStringList& files,
                                   std::function<void()> onChange)
    : m_folder(QFileInfo(folder).absoluteFilePath())
    , m_files(files)
    , m_onChange(std::move(onChange)) {
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        startPolling();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
    if (!arm())
        startPolling();
}

DirectoryWatcher::~DirectoryWatcher() {
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DirectoryWatcher::arm() {
    // inotify_add_watch on a path already watched gives its watch again; a folder made anew gets a
    // new one. ENOSPC: no watch left. Anything else (an unreadable folder) stays unwatched, and the
    // library says what it cannot read.
    const auto watch = [this](int& wd, const QString& path, uint32_t events) {
        if (path.isEmpty()) {
            if (wd >= 0)
                ::inotify_rm_watch(m_fd, wd);
            wd = -1;
            return true;
        }
        wd = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), events);
        return wd >= 0 || errno != ENOSPC;
    };
    m_present = QFileInfo(m_folder).isDir();
    QString above = QFileInfo(m_folder).absolutePath();
    while (!QFileInfo(above).isDir() && above != u"/"_s)
        above = QFileInfo(above).absolutePath();
    if (above != m_above && m_aboveWatch >= 0) {
        ::inotify_rm_watch(m_fd, m_aboveWatch);
        m_aboveWatch = -1;
    }
    m_above = above;
    return watch(m_folderWatch, m_present ? m_folder : QString(), folderEvents) &&
           watch(m_aboveWatch, above, entryEvents | IN_DELETE_SELF | IN_MOVE_SELF);
}

void DirectoryWatcher::readEvents() {
    alignas(inotify_event) char buffer[16384];
    bool inFolder = false, above = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            const QString name = e->len ? QFile::decodeName(e->name) : QString();
            if (e->wd == m_folderWatch) {
                // Our own hidden temporaries are written and closed before they are named: the
                // naming tells. A file in the list counts whatever its name.
                if ((e->mask & IN_CLOSE_WRITE) && name.startsWith(u'.') && !m_files.contains(name))
                    continue;
                inFolder = true;
                if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                    above = true;
            } else if (e->wd == m_aboveWatch) {
                above = true;
            }
        }
    }
    if (above) {
        const bool wasPresent = m_present;
        const int wasWatched = m_folderWatch;
        if (!arm()) {
            startPolling();
            m_onChange();
            return;
        }
        // A change above the folder matters only when the folder came or went, or became watchable.
        if (m_present != wasPresent || m_folderWatch != wasWatched)
            inFolder = true;
    }
    if (inFolder)
        m_onChange();
}

void DirectoryWatcher::startPolling() {
    m_polling = true;
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_lastLook = look();
    m_poll.setInterval(pollMilliseconds);
    QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
        QByteArray now = look();
        if (now == m_lastLook)
            return;
        m_lastLook = std::move(now);
        m_onChange();
    });
    m_poll.start();
}

QByteArray DirectoryWatcher::look() const {
    QByteArray seen;
    const auto add = [&seen](const QString& path) {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            seen += "-;";
            return;
        }
        seen += QByteArray::number(qulonglong(st.st_ino)) + ',' + QByteArray::number(qlonglong(st.st_size)) +
                ',' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
                QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ',' +
                QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' +
                QByteArray::number(qlonglong(st.st_ctim.tv_nsec)) + ';';
    };
    add(m_folder);
    for (const QString& name : m_files)
        add(m_folder + u'/' + name);
    return seen;
}

} // namespace glintfold
