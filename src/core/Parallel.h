#pragma once

#include <QtGlobal>
#include <functional>

class QThreadPool;

namespace glintfold::Parallel {

// Calls work(item, worker) once for every item in [0, count), on up to `threads` threads: the calling
// thread is worker 0, and each worker takes the next item left. Returns once every call has returned.
//
// The threads are its own, never a QThreadPool's: the global pool fills our windows' scene graph,
// and a pool whose thread could not be made keeps its task queued for good. A thread the system
// refuses (a process limit, no memory for its stack) is done without, so at worst the calling thread
// does everything and nothing waits on a thread that never started. Returns how many workers took part.
int forEach(qsizetype count, int threads, const std::function<void(qsizetype item, int worker)>& work);

// The threads a job may take by default: one per core.
[[nodiscard]] int cores();

// The pool for jobs that take seconds (an export, a search, a capture's text read), started from the
// main thread and continued back on it. Never QThreadPool::globalInstance(): Qt's software renderer
// fills our windows' scene graph through that pool, and a long job there freezes the windows.
[[nodiscard]] QThreadPool& longJobs();

} // namespace glintfold::Parallel
