#include "OwnWindows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWindow>

namespace glintfold::OwnWindows {

namespace {
const char hiddenProperty[] = "glintfoldHidden";
QPointer<QWindow> focusedBeforeHiding; // main thread only
} // namespace

void onMainThread(const std::function<void()>& job) {
    if (QThread::currentThread() == qApp->thread())
        job();
    else
        QMetaObject::invokeMethod(qApp, job, Qt::BlockingQueuedConnection);
}

bool setHidden(bool hidden) {
    bool any = false;
    onMainThread([hidden, &any] {
        if (hidden)
            focusedBeforeHiding = QGuiApplication::focusWindow();
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (hidden ? w->isVisible() : w->property(hiddenProperty).toBool()) {
                w->setProperty(hiddenProperty, hidden);
                w->setVisible(!hidden);
                any = true;
            }
        }
        if (!hidden && focusedBeforeHiding) {
            focusedBeforeHiding->requestActivate();
            focusedBeforeHiding = nullptr;
        }
    });
    return any;
}

} // namespace glintfold::OwnWindows
