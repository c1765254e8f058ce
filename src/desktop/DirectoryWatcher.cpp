#include "DirectoryWatcher.h"

#include "FileWriting.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

constexpr uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
constexpr uint32_t folderEvents = entryEvents | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

DirectoryWatcher::DirectoryWatcher(const QString& folder, const QStringList& files,
                                   FolderWatching::OnChange onChange)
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
    bool inFolder = false, above = false, unknown = false;
    QStringList appeared;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) { // events were lost: anything may have changed
                inFolder = unknown = true;
                continue;
            }
            const QString name = e->len ? QFile::decodeName(e->name) : QString();
            if (e->wd == m_folderWatch) {
                // Hidden files are no captures (our temporaries among them, written and closed before
                // they are named: the naming tells); a file in the list counts whatever its name.
                if (name.startsWith(u'.') && !m_files.contains(name))
                    continue;
                // An unnamed file (O_TMPFILE, our capture before it is linked) is told closed under
                // "#" and its inode's number, a name no listing ever shows.
                if (name.size() > 1 && name.front() == u'#' &&
                    std::all_of(name.cbegin() + 1, name.cend(), [](QChar c) { return c.isDigit(); }))
                    continue;
                inFolder = true;
                if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                    above = true;
                if (e->mask & (IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO))
                    appeared.append(name);
                else
                    unknown = true; // something went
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
            m_onChange(std::nullopt);
            return;
        }
        // A change above the folder matters only when the folder came or went, or became watchable.
        if (m_present != wasPresent || m_folderWatch != wasWatched)
            inFolder = unknown = true;
    }
    if (inFolder)
        m_onChange(unknown ? std::nullopt : std::optional(appeared));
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
        m_onChange(std::nullopt);
    });
    m_poll.start();
}

QByteArray DirectoryWatcher::look() const {
    QString seen = FileWriting::fileStamp(m_folder);
    for (const QString& name : m_files)
        seen += u';' + FileWriting::fileStamp(m_folder + u'/' + name);
    return seen.toUtf8();
}

} // namespace glintfold
