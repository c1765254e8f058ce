#include "OwnWindows.h"

#include <QAbstractEventDispatcher>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>
#include <QWindow>
#include <memory>

namespace glintfold::OwnWindows {

namespace {

const char hiddenProperty[] = "glintfoldHidden";
const char clearedColorProperty[] = "glintfoldColorBeforeClearing";
QPointer<QWindow> focusedBeforeHiding; // main thread only
// How long a capture waits for our windows to leave the screen before copying it regardless.
constexpr int settleMs = 250;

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

// Tells when the window system has been sent every change to our windows: once each cleared window
// has drawn its clear frame, at the next moment the main thread goes idle, when Qt sends what it
// has queued (QtWayland flushes its requests there, and was connected first).
class Settling final : public QObject {
    Q_OBJECT
public:
    Settling(int frames, std::shared_ptr<QSemaphore> sent)
        : m_frames(frames)
        , m_sent(std::move(sent)) {
        if (m_frames == 0)
            armIdle();
    }

public Q_SLOTS:
    void swapped() {
        if (--m_frames == 0)
            armIdle();
    }

private:
    void armIdle() {
        connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            m_sent->release();
            deleteLater();
        });
    }
    int m_frames;
    std::shared_ptr<QSemaphore> m_sent;
};

// While our windows are left out of a capture, a window shown meanwhile (the settings opened from the
// tray while a portal waits for its answer) is left out too, and comes back with the others. Menus
// and tooltips, which close by themselves, are let be. Main thread only.
class ShowGuard final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = event->type() == QEvent::Show ? qobject_cast<QWindow*>(watched) : nullptr;
        if (!w || !w->isTopLevel() || w->type() == Qt::Popup || w->type() == Qt::ToolTip ||
            w->property(hiddenProperty).toBool())
            return false;
        w->setProperty(hiddenProperty, true);
        // Not from inside its own showing: right after it.
        QMetaObject::invokeMethod(
            w,
            [w = QPointer<QWindow>(w)] {
                if (w && w->property(hiddenProperty).toBool())
                    w->setVisible(false);
            },
            Qt::QueuedConnection);
        return false;
    }
};
std::unique_ptr<ShowGuard> showGuard; // main thread only: there while our windows are left out

} // namespace

void onMainThread(const std::function<void()>& job) {
    if (QThread::currentThread() == qApp->thread())
        job();
    else
        QMetaObject::invokeMethod(qApp, job, Qt::BlockingQueuedConnection);
}

bool setHidden(bool hidden, const HoldsPlace& holdsPlace) {
    bool any = false;
    bool unmapped = false;
    const bool onMain = QThread::currentThread() == qApp->thread();
    auto sent = std::make_shared<QSemaphore>();
    onMainThread([hidden, &holdsPlace, &any, &unmapped, onMain, sent] {
        if (hidden) {
            focusedBeforeHiding = QGuiApplication::focusWindow();
            if (!showGuard) {
                showGuard = std::make_unique<ShowGuard>();
                qApp->installEventFilter(showGuard.get());
            }
        } else {
            showGuard.reset();
        }
        QList<QWindow*> cleared;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (hidden && w->isVisible()) {
                const bool clear = holdsPlace && canClear(*w) && holdsPlace(*w);
                w->setProperty(hiddenProperty, true);
                if (clear) {
                    setCleared(*w, true);
                    cleared.append(w);
                } else {
                    w->setVisible(false);
                    unmapped = true;
                }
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
        if (hidden && any && !onMain) {
            auto* settling = new Settling(int(cleared.size()), sent);
            for (QWindow* w : cleared)
                QObject::connect(w, SIGNAL(frameSwapped()), settling, SLOT(swapped()),
                                 Qt::SingleShotConnection);
        }
    });
    // The screen is copied by another connection to the window system than Qt's: it asks only
    // once ours has been told.
    if (hidden && any && !onMain) {
        (void)sent->tryAcquire(1, settleMs);
        if (unmapped) {
            static const int animationMs = closeAnimationMs(
                qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals")));
            QThread::msleep(unsigned(animationMs));
        }
    }
    return any;
}

int closeAnimationMs(const QString& currentDesktop, const QString& kdeGlobalsPath) {
    // A frame or two more than the animation itself, for the compositor to paint its last step.
    constexpr int lastFrames = 40;
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // GNOME Shell fades and shrinks a closing normal window for 150 ms.
    if (desktops.contains(QStringLiteral("GNOME")))
        return 150 + lastFrames;
    // KWin's default closing effect (Scale) takes 200 ms, times the speed set in System Settings
    // (0 turns animations off).
    if (desktops.contains(QStringLiteral("KDE"))) {
        double factor = 1.0;
        if (!kdeGlobalsPath.isEmpty()) {
            const QSettings globals(kdeGlobalsPath, QSettings::IniFormat);
            bool ok = false;
            const double set = globals.value(QStringLiteral("KDE/AnimationDurationFactor")).toDouble(&ok);
            if (ok && set >= 0 && set <= 20)
                factor = set;
        }
        const int ms = int(200 * factor);
        return ms > 0 ? ms + lastFrames : 0;
    }
    return 0; // sway and the others: a hidden window is gone with the next frame
}

} // namespace glintfold::OwnWindows

#include "OwnWindows.moc"
