#include "BackgroundReader.h"

#include <QFileInfo>
#include <sched.h>

namespace glintfold {

BackgroundReader::BackgroundReader(TextIndex index, MakeRecognizer makeRecognizer, int idleMs, QObject* parent)
    : QObject(parent)
    , m_index(std::move(index))
    , m_make(std::move(makeRecognizer))
    , m_idleMs(idleMs) {}

BackgroundReader::~BackgroundReader() {
    {
        const QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_queue.clear();
        m_queued.clear();
        if (m_recognizer)
            m_recognizer->cancel(); // quitting never waits for a page to be read
    }
    m_wake.wakeAll();
    if (m_thread)
        m_thread->wait();
}

void BackgroundReader::enqueue(const QStringList& paths) {
    const QMutexLocker lock(&m_mutex);
    for (const QString& path : paths)
        if (!m_queued.contains(path)) {
            m_queued.insert(path);
            m_queue.append(path);
        }
    if (m_queue.isEmpty())
        return;
    if (!m_alive) {
        // A thread that gave up waiting has already let go of the lock for good.
        if (m_thread)
            m_thread->wait();
        m_alive = true;
        m_thread.reset(QThread::create([this] { work(); }));
        m_thread->start();
    }
    m_wake.wakeOne();
}

void BackgroundReader::clear() {
    const QMutexLocker lock(&m_mutex);
    m_queue.clear();
    m_queued.clear();
}

int BackgroundReader::pending() const {
    const QMutexLocker lock(&m_mutex);
    return int(m_queue.size()) + m_reading;
}

bool BackgroundReader::isRunning() const {
    const QMutexLocker lock(&m_mutex);
    return m_alive;
}

bool BackgroundReader::seen(const QString& path) {
    const QFileInfo info(path);
    const std::pair<qint64, QDateTime> stamp{info.size(), info.lastModified()};
    const QMutexLocker lock(&m_mutex);
    const auto it = m_seen.constFind(path);
    return it != m_seen.cend() && *it == stamp;
}

void BackgroundReader::work() {
    // The lowest class Linux has: this thread gets a core only when nothing else wants it.
    sched_param none{};
    sched_setscheduler(0, SCHED_IDLE, &none);
    std::unique_ptr<TextRecognizer> recognizer;
    const auto leave = [&] {
        m_alive = false;
        m_recognizer = nullptr;
    };
    for (;;) {
        QString path;
        {
            QMutexLocker lock(&m_mutex);
            while (m_queue.isEmpty() && !m_stopping)
                if (!m_wake.wait(&m_mutex, QDeadlineTimer(m_idleMs)) && m_queue.isEmpty())
                    return leave(); // nothing for a while: the thread and the models go
            if (m_stopping)
                return leave();
            path = m_queue.takeFirst();
            m_queued.remove(path);
            ++m_reading;
        }
        bool done = seen(path);
        if (!done) {
            const QFileInfo info(path);
            const std::pair<qint64, QDateTime> stamp{info.size(), info.lastModified()};
            done = m_index
                       .text(path,
                             [&]() -> TextRecognizer* {
                                 if (!recognizer && m_make) {
                                     recognizer = m_make();
                                     const QMutexLocker lock(&m_mutex);
                                     m_recognizer = recognizer.get();
                                     if (m_stopping && recognizer)
                                         recognizer->cancel();
                                 }
                                 // Without one the cache still answers for what was read before.
                                 return recognizer.get();
                             })
                       .has_value();
            const QMutexLocker lock(&m_mutex);
            m_seen.insert(path, stamp); // also a failure: read again only when the file changes
        }
        {
            const QMutexLocker lock(&m_mutex);
            --m_reading;
        }
        if (done)
            Q_EMIT read(path);
    }
}

} // namespace glintfold
