#include "XcbConnection.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>
#include <cstdlib>

namespace glintfold::x11 {

std::shared_ptr<XcbConnection> XcbConnection::open(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::shared_ptr<XcbConnection>(new XcbConnection(c, it.data, screenNumber));
}

XcbConnection::XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen, int screenNumber)
    : m_connection(connection)
    , m_screen(screen)
    , m_screenNumber(screenNumber) {}

XcbConnection::~XcbConnection() {
    delete m_notifier;
    xcb_disconnect(m_connection);
}

xcb_atom_t XcbConnection::atom(const char* name) const {
    const QByteArray key(name);
    {
        const QMutexLocker lock(&m_atomsMutex);
        if (const auto it = m_atoms.constFind(key); it != m_atoms.cend())
            return *it;
    }
    const auto cookie = xcb_intern_atom(m_connection, 1, uint16_t(key.size()), name);
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // An atom that does not exist yet may be created later (a wallpaper setter starting), so it is asked
    // again.
    if (atom != XCB_ATOM_NONE) {
        const QMutexLocker lock(&m_atomsMutex);
        m_atoms.insert(key, atom);
    }
    return atom;
}

void XcbConnection::sync() const {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void XcbConnection::startEvents() {
    if (m_notifier)
        return;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbConnection::drainEvents);
    // Replies read by another thread can pull events into xcb's queue without waking the socket
    // notifier, so the queue is also drained whenever this thread's event loop is about to sleep.
    if (auto* dispatcher = QThread::currentThread()->eventDispatcher())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &XcbConnection::drainEvents);
}

void XcbConnection::drainEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection)) {
        Q_EMIT event(e);
        std::free(e);
    }
}

} // namespace glintfold::x11
