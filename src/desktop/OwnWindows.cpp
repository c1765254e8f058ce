#include "OwnWindows.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QVariant>
#include <QWindow>

namespace glintfold::OwnWindows {

namespace {

const char hiddenProperty[] = "glintfoldHidden";
const char clearedColorProperty[] = "glintfoldColorBeforeClearing";
QPointer<QWindow> focusedBeforeHiding; // main thread only

// A Qt Quick window, reached through its properties so that this layer needs no Qt Quick: its
// background colour ("color") and the item that holds everything it draws ("contentItem").
QObject* contentOf(QWindow& w) {
    return w.property("contentItem").value<QObject*>();
}

bool canClear(QWindow& w) {
    // Qt 6.4's Wayland windows report no alpha channel in format() even when one was asked for
    // (their shared-memory buffers carry it all the same): what was asked for is what counts.
    return w.requestedFormat().hasAlpha() && w.property("color").isValid() && contentOf(w);
}

void setCleared(QWindow& w, bool cleared) {
    if (cleared) {
        w.setProperty(clearedColorProperty, w.property("color"));
        w.setProperty("color", QColor(Qt::transparent));
    } else {
        w.setProperty("color", w.property(clearedColorProperty));
        w.setProperty(clearedColorProperty, QVariant());
    }
    contentOf(w)->setProperty("opacity", cleared ? 0.0 : 1.0);
}

} // namespace

void onMainThread(const std::function<void()>& job) {
    if (QThread::currentThread() == qApp->thread())
        job();
    else
        QMetaObject::invokeMethod(qApp, job, Qt::BlockingQueuedConnection);
}

bool setHidden(bool hidden, const HoldsPlace& holdsPlace) {
    bool any = false;
    onMainThread([hidden, &holdsPlace, &any] {
        if (hidden)
            focusedBeforeHiding = QGuiApplication::focusWindow();
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (hidden && w->isVisible()) {
                const bool clear = holdsPlace && canClear(*w) && holdsPlace(*w);
                w->setProperty(hiddenProperty, true);
                if (clear)
                    setCleared(*w, true);
                else
                    w->setVisible(false);
                any = true;
            } else if (!hidden && w->property(hiddenProperty).toBool()) {
                w->setProperty(hiddenProperty, false);
                if (w->property(clearedColorProperty).isValid())
                    setCleared(*w, false);
                else
                    w->setVisible(true);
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
