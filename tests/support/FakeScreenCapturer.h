#pragma once

#include "ScreenCapturing.h"

#include <QMutex>
#include <QPromise>
#include <functional>
#include <memory>
#include <stdexcept>

namespace glintfold::test {

// A screen source that answers from a script. It records every target it is asked for, and can hold
// answers back until the test releases them, to put requests in flight at the same time.
class FakeScreenCapturer final : public ScreenCapturing {
public:
    // How the next requests are answered (the last one repeats).
    using Answer = std::function<void(QPromise<CaptureOutcome>&)>;

    static Answer image(QImage image, double scale = 1) {
        return [image, scale](QPromise<CaptureOutcome>& p) {
            p.addResult(CaptureOutcome(CapturedImage{image, scale}));
        };
    }
    static Answer error(CaptureError e) {
        return [e](QPromise<CaptureOutcome>& p) { p.addResult(CaptureOutcome(e)); };
    }
    static Answer foreignError(const char* what) {
        return [what](QPromise<CaptureOutcome>& p) {
            p.setException(std::make_exception_ptr(std::runtime_error(what)));
        };
    }
    static Answer cancelled() {
        return [](QPromise<CaptureOutcome>& p) { p.future().cancel(); };
    }

    void answer(Answer a) {
        QMutexLocker lock(&m_mutex);
        m_answer = std::move(a);
    }
    // While holding, requests wait until release() answers the oldest waiting one.
    void setHolding(bool holding) {
        QMutexLocker lock(&m_mutex);
        m_holding = holding;
    }
    void release() {
        std::shared_ptr<QPromise<CaptureOutcome>> p;
        Answer a;
        {
            QMutexLocker lock(&m_mutex);
            if (m_waiting.isEmpty())
                return;
            p = m_waiting.takeFirst();
            a = m_answer;
        }
        settle(*p, a);
    }
    [[nodiscard]] QList<CaptureTarget> targets() const {
        QMutexLocker lock(&m_mutex);
        return m_targets;
    }
    [[nodiscard]] int waiting() const {
        QMutexLocker lock(&m_mutex);
        return int(m_waiting.size());
    }

    QFuture<CaptureOutcome> capture(const CaptureTarget& target) override {
        auto p = std::make_shared<QPromise<CaptureOutcome>>();
        p->start();
        QFuture<CaptureOutcome> f = p->future();
        Answer a;
        {
            QMutexLocker lock(&m_mutex);
            m_targets.append(target);
            if (m_holding) {
                m_waiting.append(p);
                return f;
            }
            a = m_answer;
        }
        settle(*p, a);
        return f;
    }

private:
    static void settle(QPromise<CaptureOutcome>& p, const Answer& a) {
        a(p);
        p.finish();
    }

    mutable QMutex m_mutex;
    Answer m_answer = image(QImage(4, 4, QImage::Format_RGB32));
    bool m_holding = false;
    QList<std::shared_ptr<QPromise<CaptureOutcome>>> m_waiting;
    QList<CaptureTarget> m_targets;
};

} // namespace glintfold::test
