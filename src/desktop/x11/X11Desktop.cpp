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
                  screens.append(
                      {m.id, QRect(m.rect.topLeft(), toPoints(m.rect, scale).size()), nullptr, m.rect});
              return screens;
          },
          [this](const QList<RegionSelector::Screen>& screens) {
              QList<QImage> pictures;
              for (const RegionSelector::Screen& screen : screens)
                  pictures.append(m_capturer.grabArea(screen.pixels));
              return pictures;
          })
    , m_displays(m_connection, scale) {
    m_capturer.setOwnWindows(ownWindowIds, [](bool hide) { OwnWindows::setHidden(hide); });
    m_capturer.keepGrabMemory();
    connect(&m_displays, &X11DisplaySource::changed, this, &PlatformDesktop::displaysChanged);
}

// The tray manager owns the selection _NET_SYSTEM_TRAY_S<screen> while it runs.
static xcb_window_t trayManager(const XcbConnection& connection) {
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(connection.screenNumber());
    const xcb_atom_t selection = connection.atom(name.constData());
    if (selection == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection.get(), xcb_get_selection_owner(connection.get(), selection), nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

bool X11Desktop::hasXEmbedTray() const {
    return trayManager(*m_connection) != XCB_WINDOW_NONE;
}

// A panel that wants symbolic icons in its own colours says so in _NET_SYSTEM_TRAY_COLORS on the
// manager window: twelve CARDINALs, 16-bit red, green, blue for the normal, error, warning and
// success colours; the first three are the foreground.
std::optional<QColor> X11Desktop::xembedTrayForeground() const {
    const xcb_window_t manager = trayManager(*m_connection);
    const xcb_atom_t colors = m_connection->atom("_NET_SYSTEM_TRAY_COLORS");
    if (manager == XCB_WINDOW_NONE || colors == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_connection_t* c = m_connection->get();
    const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        c, xcb_get_property(c, 0, manager, colors, XCB_ATOM_CARDINAL, 0, 12), nullptr));
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 3 * 4)
        return std::nullopt;
    const auto* rgb = static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
    return QColor::fromRgba64(uint16_t(rgb[0]), uint16_t(rgb[1]), uint16_t(rgb[2]));
}

QImage X11Desktop::screenPixels(const QRect& area) const {
    const QRect pixels(QPoint(qRound(area.x() * m_scale), qRound(area.y() * m_scale)),
                       QSize(qRound(area.width() * m_scale), qRound(area.height() * m_scale)));
    // A few hundred bytes: the plain request, no shared segment of the captures' own.
    return X11ScreenGrabber(m_connection).grabPlain(pixels);
}

} // namespace glintfold::x11
