#pragma once

#include "TextIndex.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <functional>
#include <memory>

namespace glintfold {

// Reads the text of captures ahead of a search, on one thread of the lowest priority (SCHED_IDLE:
// it runs only on a core nothing else wants, so it never delays a capture or the windows). Files are
// read once per content (TextIndex); a file seen before with the same size and time is not even
// hashed again. The thread and its recogniser (about 30 MB of models) go away after a while with
// nothing to read.
class BackgroundReader final : public QObject {
    Q_OBJECT

public:

    BackgroundReader(TextIndex index, MakeRecognizer makeRecognizer, int idleMs = 30'000, QObject* parent = nullptr);
    ~BackgroundReader() override;

    // Reads these files (the newest first is the caller's order), after any already waiting.
    void enqueue(const QStringList& paths);
    // Forgets the files waiting (the one being read is finished): reading was turned off.
    void clear();
    // Files waiting or being read.
    [[nodiscard]] int pending() const;
    [[nodiscard]] bool isRunning() const;

Q_SIGNALS:
    // A file's text is in the index now (queued to the reader's own thread).
    void read(const QString& path);

private:
    void work();
    [[nodiscard]] bool seen(const QString& path);

    TextIndex m_index;
    MakeRecognizer m_make;
    int m_idleMs;
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QStringList m_queue;
    QSet<QString> m_queued; // what m_queue holds: the whole library is offered on every change
    int m_reading = 0;
    bool m_stopping = false;
    bool m_alive = false;                    // the thread takes work (set and cleared under m_mutex)
    TextRecognizer* m_recognizer = nullptr;  // the thread's, while it has one
    QHash<QString, std::pair<qint64, QDateTime>> m_seen; // path → size and time when last read
    std::unique_ptr<QThread> m_thread;
};

} // namespace glintfold
