/*
 * Shares a counter with the workers and has a timer signal when to read it.
 */
#include "ProgressWatch.h"

namespace glintfold {

ProgressWatch::ProgressWatch(QObject* parent)
    : QObject(parent) {
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &ProgressWatch::ticked);
}

std::shared_ptr<std::atomic<double>> ProgressWatch::begin(int total) {
    // Each run gets its own counter, so a worker still holding an earlier one cannot alter the new
    // progress.
    m_done = std::make_shared<std::atomic<double>>(0);
    m_total = total;
    m_timer.start();
    return m_done;
}

void ProgressWatch::end() {
    m_done.reset();
    m_timer.stop();
}

std::optional<ReadingProgress> ProgressWatch::progress() const {
    if (!m_done)
        return std::nullopt;
    return ReadingProgress{m_done->load(), m_total};
}

} // namespace glintfold
