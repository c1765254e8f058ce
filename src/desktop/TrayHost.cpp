/*
 * Answers whether a tray can take an icon, asking for a StatusNotifier host over D-Bus first and
 * the X11 callback second, and reports the moment the answer turns to yes. Bus signals and the
 * poll timer all end in check(), which asks afresh instead of reading the signal's content and
 * compares the result with m_present. Apart from that, the colour methods learn the X11 panel's
 * colours, either from the tray itself or out of a picture of the icon.
 */
#include "TrayHost.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace glintfold {

TrayHost::TrayHost(XEmbed xembed, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_xembed(std::move(xembed))
    , m_bus(std::move(bus)) {
    if (m_bus.isConnected()) {
        auto* watcher =
            new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayHost::check);
        // A watcher may come first and its host a moment later.
        m_bus.connect(watcherService, watcherPath, watcherService, u"StatusNotifierHostRegistered"_s, this,
                      SLOT(check()));
        m_bus.connect(watcherService, watcherPath, watcherService, u"StatusNotifierHostUnregistered"_s, this,
                      SLOT(check()));
    }
    m_poll.setInterval(2000);
    connect(&m_poll, &QTimer::timeout, this, &TrayHost::check);
    // The starting state is taken silently: a tray already there at this point emits no
    // appeared(), so the owner has to ask isPresent() after construction.
    m_present = isPresent();
    if (!m_present && m_xembed.present)
        m_poll.start();
}

bool TrayHost::isPresent() const {
    return hasStatusNotifierHost() || (m_xembed.present && m_xembed.present());
}

std::optional<QColor> TrayHost::xembedForeground() const {
    return m_xembed.foreground ? m_xembed.foreground() : std::nullopt;
}

std::optional<QColor> TrayHost::xembedBackground(const QRect& icon) const {
    if (!m_xembed.pixels || icon.isEmpty())
        return std::nullopt;
    return panelColour(m_xembed.pixels(icon));
}

std::optional<QColor> TrayHost::panelColour(const QImage& icon) {
    if (icon.width() < 3 || icon.height() < 3)
        return std::nullopt;
    const QImage image = icon.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> ring;
    for (int x = 0; x < image.width(); ++x)
        ring << image.pixel(x, 0) << image.pixel(x, image.height() - 1);
    // The rows above took the corners, so the columns leave them out and each pixel counts once:
    // 22 by 22 gives 44 + 40 = 84 pixels, with the median at index 42.
    for (int y = 1; y + 1 < image.height(); ++y)
        ring << image.pixel(0, y) << image.pixel(image.width() - 1, y);
    // The median by lightness: a neighbour's icon touching the ring, or a gradient's end, moves it
    // little.
    const auto lightness = [](QRgb c) { return qGray(c); };
    const auto middle = ring.begin() + ring.size() / 2;
    std::nth_element(ring.begin(), middle, ring.end(),
                     [&](QRgb a, QRgb b) { return lightness(a) < lightness(b); });
    return QColor(*middle);
}

// The same question Qt asks before it makes a StatusNotifierItem.
bool TrayHost::hasStatusNotifierHost() const {
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(watcherService).value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << watcherService << u"IsStatusNotifierHostRegistered"_s;
    // Blocks the calling thread for up to two seconds; an error or a timeout counts as no host.
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

void TrayHost::check() {
    const bool present = isPresent();
    if (present == m_present)
        return;
    // Stored before appeared() goes out, so a check() that runs while a slot is still working
    // finds no change and does not emit twice.
    m_present = present;
    if (m_xembed.present)
        present ? m_poll.stop() : m_poll.start();
    if (present)
        Q_EMIT appeared();
}

} // namespace glintfold
