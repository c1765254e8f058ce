/*
 * Asks the X server over xcb which monitors it has and turns the answer into a list with
 * identities, names and pixel rectangles, then into display frames in scaled points. Identity
 * comes from the EDID when one can be read, else from the output's or the monitor's name. The
 * monitor list holds at least one entry and has primaries at the front, and the display source
 * takes its reference rectangle from the first entry. The scale is worked out separately, from
 * environment variables and the X resources, and is handed to the display source by its creator.
 * That source keeps no list: it passes RandR events on as a signal, and each request for screens
 * queries the server again.
 */
#include "X11Monitors.h"

#include "DisplayIdentity.h"

#include <QUuid>
#include <cmath>
#include <cstring>
#include <xcb/randr.h>

using namespace Qt::StringLiterals;

namespace glintfold::x11 {

namespace {

struct Edid {
    QString vendor;
    quint16 product = 0;
    quint32 serial = 0;
    QString name;
};

// Reads the 128-byte base block only; a shorter buffer or a wrong header gives nullopt. The result
// owns its strings, so the buffer may go afterwards.
std::optional<Edid> parseEdid(const uint8_t* d, int length) {
    static constexpr uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (length < 128 || std::memcmp(d, header, 8) != 0)
        return std::nullopt;
    Edid e;
    // The vendor is stored high byte first, unlike the product and serial below. Bytes 0x04 0x43
    // make 0x0443, whose five-bit groups 1, 2, 3 spell "ABC".
    const quint16 v = quint16(d[8] << 8 | d[9]); // three letters of five bits, 'A' = 1
    for (int shift : {10, 5, 0})
        e.vendor += QChar(u'A' + ((v >> shift) & 0x1F) - 1);
    e.product = quint16(d[10] | d[11] << 8);
    // The top byte is widened before its shift: as an int, a value of 0x80 or more would run into
    // the sign bit.
    e.serial = quint32(d[12] | d[13] << 8 | d[14] << 16 | quint32(d[15]) << 24);
    // Four descriptors of 18 bytes, at 54, 72, 90 and 108. The text of the last ends at byte 126,
    // inside the length checked above.
    for (int block = 54; block <= 108; block += 18) {
        if (d[block] == 0 && d[block + 1] == 0 && d[block + 3] == 0xFC) { // the monitor name descriptor
            // A name that fills all 13 bytes has no newline, so the cut is conditional; shorter
            // ones may be padded with spaces, which trimming removes.
            QByteArray name(reinterpret_cast<const char*>(d + block + 5), 13);
            if (const qsizetype end = name.indexOf('\n'); end >= 0)
                name.truncate(end);
            e.name = QString::fromLatin1(name).trimmed();
        }
    }
    return e;
}

QString outputName(xcb_connection_t* c, xcb_randr_output_t output) {
    const Reply<xcb_randr_get_output_info_reply_t> info(
        xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, output, XCB_CURRENT_TIME), nullptr));
    if (!info)
        return {};
    // The name in the reply is not null-terminated, so its length must go along.
    return QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                             xcb_randr_get_output_info_name_length(info.get()));
}

std::optional<Edid> edidOf(const XcbConnection& connection, xcb_randr_output_t output) {
    xcb_connection_t* c = connection.get();
    const xcb_atom_t edidAtom = connection.atom("EDID");
    const Reply<xcb_randr_get_output_property_reply_t> property(xcb_randr_get_output_property_reply(
        c, xcb_randr_get_output_property(c, output, edidAtom, XCB_ATOM_ANY, 0, 128, 0, 0), nullptr));
    // An output without the property still gets a reply, with format 0, so this test covers that
    // case as well as a failed request.
    if (!property || property->format != 8)
        return std::nullopt;
    return parseEdid(xcb_randr_get_output_property_data(property.get()),
                     xcb_randr_get_output_property_data_length(property.get()));
}

QString atomName(xcb_connection_t* c, xcb_atom_t atom) {
    const Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

} // namespace

QList<Monitor> monitors(const XcbConnection& connection) {
    xcb_connection_t* c = connection.get();
    QList<Monitor> list;
    // The server answers GetMonitors only to clients that announced RandR 1.5.
    std::free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    const Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.root(), 1), nullptr));
    if (reply) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            // Points into the reply, which therefore has to outlive the loop.
            const xcb_randr_monitor_info_t* m = it.data;
            Monitor monitor;
            monitor.rect = QRect(m->x, m->y, m->width, m->height);
            monitor.primary = m->primary;
            const QString monitorName = atomName(c, m->name);
            const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(m);
            const int outputCount = xcb_randr_monitor_info_outputs_length(m);
            if (outputCount > 0) {
                monitor.id = outputs[0];
                const QString output = outputName(c, outputs[0]);
                if (const auto edid = edidOf(connection, outputs[0])) {
                    // The connector is not part of this string, so a monitor keeps its uuid when
                    // plugged in elsewhere. Product 0x1234 with serial 7 from "ABC" gives
                    // "edid:ABC:4660:7". The differing prefixes keep the kinds of identity apart.
                    monitor.uuid = DisplayIdentity::uuid(
                        u"edid:%1:%2:%3"_s.arg(edid->vendor).arg(edid->product).arg(edid->serial));
                    monitor.name = edid->name.isEmpty() ? output : edid->name;
                } else {
                    monitor.uuid = DisplayIdentity::uuid(u"output:"_s + output);
                    monitor.name = output;
                }
            } else {
                monitor.id = m->name;
                monitor.uuid = DisplayIdentity::uuid(u"monitor:"_s + monitorName);
                monitor.name = monitorName;
            }
            list.append(monitor);
        }
    }
    // Reached both when the request failed and when it returned no monitors. The list must not
    // stay empty: screens() takes its first element unchecked.
    if (list.isEmpty()) {
        const xcb_screen_t* s = connection.screen();
        list.append(Monitor{s->root, DisplayIdentity::uuid(u"screen"_s), u"Screen"_s,
                            QRect(0, 0, s->width_in_pixels, s->height_in_pixels), true});
    }
    // The primary first: the platform's list order that the display list relies on.
    std::stable_partition(list.begin(), list.end(), [](const Monitor& m) { return m.primary; });
    return list;
}

double qtScale(const XcbConnection& connection) {
    bool ok = false;
    double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    // Written as a negation so that NaN is refused too.
    if (!ok || !(factor > 0))
        factor = 1;
    if (qEnvironmentVariable("QT_ENABLE_HIGHDPI_SCALING") == u"0"_s)
        return factor;
    // Xft.dpi lives in the RESOURCE_MANAGER property of the root window, one "name:\tvalue" a line.
    xcb_connection_t* c = connection.get();
    // The length counts 32-bit units, so up to 256 KiB of resources are read.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, connection.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 65536),
        nullptr));
    if (!reply)
        return factor;
    const QByteArray resources(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
    for (const QByteArray& line : resources.split('\n')) {
        if (!line.startsWith("Xft.dpi:"))
            continue;
        // The value starts after the eight characters of the key; trimming drops the tab. An
        // unusable value leaves the search running, and the first positive one wins: a factor of
        // 1.5 with 144 dpi gives 2.25.
        const double dpi = line.mid(8).trimmed().toDouble(&ok);
        if (ok && dpi > 0)
            return factor * dpi / 96;
    }
    return factor;
}

QRect toPoints(const QRect& pixels, double scale) {
    const auto point = [scale](int v) { return int(std::lround(v / scale)); };
    return QRect(point(pixels.x()), point(pixels.y()), point(pixels.width()), point(pixels.height()));
}

X11DisplaySource::X11DisplaySource(std::shared_ptr<XcbConnection> connection, double scale, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_scale(std::isfinite(scale) && scale > 0 ? scale : 1) {
    xcb_connection_t* c = m_connection->get();
    // Without RandR the event base stays 0, which the handler below takes as "no RandR events".
    if (const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
        randr && randr->present) {
        m_randrEventBase = randr->first_event;
        xcb_randr_select_input(c, m_connection->root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        // xcb only queues the request; unflushed, the selection might not reach the server until
        // something else is sent.
        xcb_flush(c);
    }
    connect(m_connection.get(), &XcbConnection::event, this, [this](const xcb_generic_event_t* e) {
        // The top bit marks events sent by another client and is not part of the type.
        const uint8_t type = e->response_type & 0x7F;
        // RandR numbers its events from the base: with a base of 89, a screen change is 89 and the
        // CRTC and output changes both arrive as 90. One reconfiguration can thus emit the signal
        // several times.
        if (m_randrEventBase && (type == m_randrEventBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                 type == m_randrEventBase + XCB_RANDR_NOTIFY))
            Q_EMIT changed();
    });
}

QList<ScreenDescription> X11DisplaySource::screens() const {
    const QList<Monitor> list = monitors(*m_connection);
    // Converted with the same scale as the frames below, so that both are in points. If no monitor
    // is marked primary, this is the first the server listed.
    const QRect primary = toPoints(list.first().rect, m_scale);
    QList<ScreenDescription> out;
    for (const Monitor& m : list)
        out.append(ScreenDescription{m.id, m.uuid, m.name,
                                     DisplayIdentity::globalFrame(toPoints(m.rect, m_scale), primary)});
    return out;
}

} // namespace glintfold::x11
