#pragma once

#include "TextIndex.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

namespace glintfold {

// Work under way on other threads, counted there and shown here: ticks a few times a second while the
// work runs, rather than once per page from each thread.
class ProgressWatch final : public QObject {
    Q_OBJECT

public:
    explicit ProgressWatch(QObject* parent = nullptr);

    // Starts watching work on `total` files; the workers store the share done in the counter.
    [[nodiscard]] std::shared_ptr<std::atomic<double>> begin(int total);
    void end();
    // How far the work is; none while none runs.
    [[nodiscard]] std::optional<ReadingProgress> progress() const;

Q_SIGNALS:
    void ticked();

private:
    std::shared_ptr<std::atomic<double>> m_done;
    int m_total = 0;
    QTimer m_timer;
};

} // namespace glintfold
