/*
 * Describes Qt's screens to the rest of the program and runs a Wayland connection inside Qt's
 * event loop. QtScreenDisplays turns several screen events into one changed signal, and screens()
 * builds its list afresh at each call. MainThreadDisplay handles events when the socket has data;
 * before the loop blocks, it also handles those already queued and sends waiting requests.
 */
#include "WaylandDisplays.h"

#include "DisplayIdentity.h"
#include "WaylandDisplay.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QScreen>
#include <wayland-client.h>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

QtScreenDisplays::QtScreenDisplays(QObject* parent)
    : QObject(parent) {
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &QtScreenDisplays::changed);
    };
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    // The lambda copies watch because the constructor's local is gone by the time a screen
    // arrives. Without this call, the new screen's geometry changes would go unreported.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* s) {
        watch(s);
        Q_EMIT changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtScreenDisplays::changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreenDisplays::changed);
}

QList<ScreenDescription> QtScreenDisplays::screens() const {
    QList<QScreen*> ordered = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen moves to the front; the others keep Qt's order.
    if (primary && ordered.removeOne(primary))
        ordered.prepend(primary);
    QList<ScreenDescription> list;
    for (QScreen* s : ordered) {
        // The capturer's displaysOf builds the same key from the connector name, so both sides
        // give an output the same number.
        const QString key = u"output:"_s + s->name();
        const QString model = s->model().trimmed();
        list.append(ScreenDescription{DisplayIdentity::number(key), DisplayIdentity::uuid(key),
                                      model.isEmpty() ? s->name() : model,
                                      DisplayIdentity::globalFrame(s->geometry(), primary->geometry())});
    }
    return list;
}

std::unique_ptr<MainThreadDisplay> MainThreadDisplay::connect() {
    auto display = WaylandDisplay::connect();
    if (!display)
        return nullptr;
    return std::unique_ptr<MainThreadDisplay>(new MainThreadDisplay(std::move(display)));
}

MainThreadDisplay::MainThreadDisplay(std::unique_ptr<WaylandDisplay> display)
    : m_display(std::move(display)) {
    wl_display* d = m_display->display();
    m_notifier = new QSocketNotifier(wl_display_get_fd(d), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this, d] {
        if (wl_display_dispatch(d) < 0) {
            // A closed connection keeps its socket readable, so an enabled notifier would fire
            // over and over.
            m_notifier->setEnabled(false); // the compositor went away
            Q_EMIT disconnected();
        }
    });
    // Events already read (during the round trips of connecting) are handled on the next turn.
    QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, this,
                     [this, d] {
                         // Events already taken off the socket no longer wake the notifier, so
                         // they would wait until new data came.
                         wl_display_dispatch_pending(d);
                         wl_display_flush(d);
                     });
}

// Defined here because the header only declares WaylandDisplay, and unique_ptr needs the full type
// to delete it.
MainThreadDisplay::~MainThreadDisplay() = default;

void MainThreadDisplay::flush() {
    wl_display_flush(m_display->display());
}

} // namespace glintfold::wayland
