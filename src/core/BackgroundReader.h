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
    // How long going away waits for a page being read to stop. On a machine whose cores are all
    // busy a thread of the lowest class may not run for many seconds: a quitting program must not
    // wait for it, so after this the thread is left to end with the process (it holds what it uses).
    static constexpr int stopWaitMs = 500;

    BackgroundReader(TextIndex index, MakeRecognizer makeRecognizer, int idleMs = 30'000,
                     QObject* parent = nullptr);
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
    // What the thread works with, shared with it so that it outlives this object if it must.
    struct State {
        State(TextIndex index, MakeRecognizer make, int idleMs)
            : index(std::move(index))
            , make(std::move(make))
            , idleMs(idleMs) {}
        const TextIndex index;
        const MakeRecognizer make;
        const int idleMs;
        mutable QMutex mutex;
        QWaitCondition wake;
        QStringList queue;
        QSet<QString> queued; // what `queue` holds: the whole library is offered on every change
        int reading = 0;
        bool stopping = false;
        bool alive = false;                   // the thread takes work (set and cleared under `mutex`)
        TextRecognizer* recognizer = nullptr; // the thread's, while it has one
        BackgroundReader* owner = nullptr;    // told of each file read; none once it has gone
        QHash<QString, std::pair<qint64, QDateTime>> seen; // path → size and time when last read
    };
    static void work(const std::shared_ptr<State>& state);
    [[nodiscard]] static bool seen(State& state, const QString& path);

    std::shared_ptr<State> m_state;
    std::unique_ptr<QThread> m_thread;
};

} // namespace glintfold
