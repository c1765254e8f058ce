#include "Parallel.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace glintfold::Parallel {

int cores() {
    return std::max(1, QThread::idealThreadCount());
}

QThreadPool& longJobs() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool; // never destroyed: a job may still run while the program exits
        made->setObjectName(QStringLiteral("LongJobs"));
        made->setMaxThreadCount(4);
        return made;
    }();
    return *pool;
}

int forEach(qsizetype count, int threads, const std::function<void(qsizetype item, int worker)>& work) {
    if (count <= 0)
        return 0;
    std::atomic<qsizetype> next = 0;
    const auto run = [&](int worker) {
        for (qsizetype i; (i = next.fetch_add(1)) < count;)
            work(i, worker);
    };
    std::vector<std::thread> helpers;
    const int wanted = int(std::clamp<qsizetype>(threads, 1, count));
    for (int worker = 1; worker < wanted; ++worker) {
        try {
            helpers.emplace_back(run, worker);
        } catch (const std::system_error&) {
            break; // no more threads to be had: the rest runs on those there are
        }
    }
    run(0);
    for (std::thread& t : helpers)
        t.join();
    return int(helpers.size()) + 1;
}

} // namespace glintfold::Parallel
