#include "BackgroundReader.h"

#include "FreedMemory.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <sched.h>

namespace glintfold {

BackgroundReader::BackgroundReader(TextIndex index, MakeRecognizer makeRecognizer, int idleMs,
                                   QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<State>(std::move(index), std::move(makeRecognizer), idleMs)) {
    m_state->owner = this;
}

BackgroundReader::~BackgroundReader() {
    {
        const QMutexLocker lock(&m_state->mutex);
        m_state->stopping = true;
        m_state->owner = nullptr;
        m_state->queue.clear();
        m_state->queued.clear();
        if (m_state->recognizer)
            m_state->recognizer->cancel(); // quitting never waits for a page to be read
    }
    m_state->wake.wakeAll();
    // Destroying a QThread that still runs ends the process (Qt 6): one that does not stop in time is
    // let go of, and ends with the process.
    if (m_thread && !m_thread->wait(QDeadlineTimer(stopWaitMs)))
        (void)m_thread.release();
}

void BackgroundReader::enqueue(const QStringList& paths) {
    State& s = *m_state;
    const QMutexLocker lock(&s.mutex);
    for (const QString& path : paths)
        if (!s.queued.contains(path)) {
            s.queued.insert(path);
            s.queue.append(path);
        }
    if (s.queue.isEmpty())
        return;
    if (!s.alive) {
        // A thread that gave up waiting has already let go of the lock for good.
        if (m_thread)
            m_thread->wait();
        s.alive = true;
        m_thread.reset(QThread::create([state = m_state] { work(state); }));
        m_thread->setObjectName(QStringLiteral("TextReader")); // as `ps -L` and a debugger show it
        m_thread->start();
    }
    s.wake.wakeOne();
}

void BackgroundReader::clear() {
    const QMutexLocker lock(&m_state->mutex);
    m_state->queue.clear();
    m_state->queued.clear();
}

int BackgroundReader::pending() const {
    const QMutexLocker lock(&m_state->mutex);
    return int(m_state->queue.size()) + m_state->reading;
}

bool BackgroundReader::isRunning() const {
    const QMutexLocker lock(&m_state->mutex);
    return m_state->alive;
}

bool BackgroundReader::seen(State& s, const QString& path) {
    const QFileInfo info(path);
    const std::pair<qint64, QDateTime> stamp{info.size(), info.lastModified()};
    const QMutexLocker lock(&s.mutex);
    const auto it = s.seen.constFind(path);
    return it != s.seen.cend() && *it == stamp;
}

void BackgroundReader::work(const std::shared_ptr<State>& state) {
    State& s = *state;
    // The lowest class Linux has: this thread gets a core only when nothing else wants it.
    sched_param none{};
    sched_setscheduler(0, SCHED_IDLE, &none);
    std::unique_ptr<TextRecognizer> recognizer;
    // Once the lock is let go on leaving: the models go, and their memory back to the system.
    const auto lettingGo = qScopeGuard([&recognizer] {
        recognizer.reset();
        giveBackFreedMemory();
    });
    const auto leave = [&] {
        s.alive = false;
        s.recognizer = nullptr;
    };
    for (;;) {
        QString path;
        {
            QMutexLocker lock(&s.mutex);
            while (s.queue.isEmpty() && !s.stopping)
                if (!s.wake.wait(&s.mutex, QDeadlineTimer(s.idleMs)) && s.queue.isEmpty())
                    return leave(); // nothing for a while: the thread and the models go
            if (s.stopping)
                return leave();
            path = s.queue.takeFirst();
            s.queued.remove(path);
            ++s.reading;
        }
        bool done = seen(s, path);
        if (!done) {
            const QFileInfo info(path);
            const std::pair<qint64, QDateTime> stamp{info.size(), info.lastModified()};
            done = s.index
                       .text(path,
                             [&]() -> TextRecognizer* {
                                 if (!recognizer && s.make) {
                                     recognizer = s.make();
                                     const QMutexLocker lock(&s.mutex);
                                     s.recognizer = recognizer.get();
                                     if (s.stopping && recognizer)
                                         recognizer->cancel();
                                 }
                                 // Without one the cache still answers for what was read before.
                                 return recognizer.get();
                             })
                       .has_value();
            const QMutexLocker lock(&s.mutex);
            s.seen.insert(path, stamp); // also a failure: read again only when the file changes
        }
        const QMutexLocker lock(&s.mutex);
        --s.reading;
        // Under the lock: the owner may be going away on another thread.
        if (done && s.owner)
            Q_EMIT s.owner->read(path);
    }
}

} // namespace glintfold
