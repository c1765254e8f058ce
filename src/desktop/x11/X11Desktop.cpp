#include "X11Desktop.h"

#include "OwnWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace glintfold::x11 {

namespace {

// All our top-level windows with an X window (widgets and QML windows alike). Hidden ones are listed
// too: one hidden a moment ago may still be on screen, and unmapped ones are skipped anyway.
QList<xcb_window_t> ownWindowIds() {
    QList<xcb_window_t> ids;
    OwnWindows::onMainThread([&ids] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->handle())
                ids.append(xcb_window_t(w->winId()));
    });
    return ids;
}

} // namespace

std::unique_ptr<X11Desktop> X11Desktop::open() {
    auto connection = XcbConnection::open();
    if (!connection)
        return nullptr;
    connection->startEvents();
    // Qt scales the whole X screen by one factor (Xft.dpi, QT_SCALE_FACTOR): windows and the
    // overlay work in points, captures in pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->devicePixelRatio() : qtScale(*connection);
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(connection), scale));
}

X11Desktop::X11Desktop(std::shared_ptr<XcbConnection> connection, double scale)
    : m_connection(std::move(connection))
    , m_scale(scale)
    , m_hotkeys(m_connection)
    , m_capturer(m_connection, m_permission, scale)
    , m_regionSelector(
          [connection = m_connection, scale] {
              // Qt places a scaled screen at its pixel position and divides only its size: a window
              // covering a monitor has the monitor's top-left and its size in points.
              QList<RegionSelector::Screen> screens;
              for (const Monitor& m : monitors(*connection))
                  screens.append({m.id, QRect(m.rect.topLeft(), toPoints(m.rect, scale).size()), nullptr, m.rect});
              return screens;
          },
          [this](const RegionSelector::Screen& screen) { return m_capturer.grabArea(screen.pixels); })
    , m_displays(m_connection, scale) {
    m_capturer.setOwnWindows(ownWindowIds, [](bool hide) { OwnWindows::setHidden(hide); });
    m_capturer.keepGrabMemory();
    connect(&m_displays, &X11DisplaySource::changed, this, &PlatformDesktop::displaysChanged);
}

// The tray manager owns the selection _NET_SYSTEM_TRAY_S<screen> while it runs.
bool X11Desktop::hasXEmbedTray() const {
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(m_connection->screenNumber());
    const xcb_atom_t selection = m_connection->atom(name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        m_connection->get(), xcb_get_selection_owner(m_connection->get(), selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace glintfold::x11
