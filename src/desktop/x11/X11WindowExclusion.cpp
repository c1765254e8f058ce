/*
 * Rebuilds the part of a grabbed image that lies under the program's own windows. The constructor
 * settles whether Composite is usable, and ensureRedirected() comes before exclude(), which can
 * only name pixmaps of redirected windows. exclude() finds the root's child for each given window,
 * clips those rectangles to the grabbed area, then lays down black, wallpaper and the other
 * windows in stacking order through paintFrom(). Positions stay in root coordinates until the
 * pixels are addressed.
 */
#include "X11WindowExclusion.h"

#include <QRegion>
#include <QSet>
#include <algorithm>
#include <xcb/composite.h>

namespace glintfold::x11 {

namespace {

struct TopLevel {
    xcb_window_t window;
    QRect rect; // border included
};

// The viewable children of the root, bottom to top.
QList<TopLevel> stackedTopLevels(const XcbConnection& connection) {
    xcb_connection_t* c = connection.get();
    QList<TopLevel> list;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, connection.root()), nullptr));
    if (!tree)
        return list;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    QList<xcb_get_window_attributes_cookie_t> attributes;
    QList<xcb_get_geometry_cookie_t> geometries;
    // Sends the requests for every window before waiting for the first reply, so the server is not
    // waited for twice per window.
    for (int i = 0; i < count; ++i) {
        attributes.append(xcb_get_window_attributes(c, children[i]));
        geometries.append(xcb_get_geometry(c, children[i]));
    }
    for (int i = 0; i < count; ++i) {
        const Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometries[i], nullptr));
        // A window destroyed since the tree was read gives no reply, and an input-only window has
        // no pixels.
        if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        // The position is the border's outer corner, so the border counts on both sides: 100 wide
        // with a border of 2 gives 104.
        list.append({children[i],
                     QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width)});
    }
    return list;
}

} // namespace

X11WindowExclusion::X11WindowExclusion(std::shared_ptr<XcbConnection> connection)
    : m_connection(std::move(connection)) {
    // This data belongs to xcb's cache and must not be freed, unlike the replies.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_connection->get(), &xcb_composite_id);
    if (ext && ext->present) {
        xcb_connection_t* c = m_connection->get();
        const Reply<xcb_composite_query_version_reply_t> version(
            xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
        // Naming a window's pixmap came with Composite 0.2: 0.4 passes by its minor number, 1.0 by
        // its major one.
        m_composite = version && (version->major_version > 0 || version->minor_version >= 2);
    }
}

bool X11WindowExclusion::ensureRedirected() {
    if (!m_composite)
        return false;
    xcb_connection_t* c = m_connection->get();
    // A compositing manager owns the selection _NET_WM_CM_S<screen> and redirects windows itself.
    const xcb_atom_t selection = m_connection->atom("_NET_WM_CM_S0");
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    // If the atom does not exist yet, the query fails without a reply, which counts as no
    // compositing manager.
    if (owner && owner->owner != XCB_NONE)
        return true;
    // Automatic redirection: the server keeps painting the screen itself, and each window gets a pixmap.
    xcb_composite_redirect_subwindows(c, m_connection->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    // Waits until the server has handled the redirection, before a caller goes on to name pixmaps.
    m_connection->sync();
    return true;
}

xcb_window_t X11WindowExclusion::topLevelOf(xcb_window_t window) const {
    // A window manager puts our window into a frame; the frame is what the root stacks.
    xcb_connection_t* c = m_connection->get();
    // For a framed window the first step moves to the frame, and the second finds the root above
    // it and returns the frame. The limit of 16 bounds the walk.
    for (int depth = 0; depth < 16; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return XCB_NONE;
        if (tree->parent == m_connection->root())
            return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

// Only the corner of sourceRect is used: it says where the source's first pixel lies on the root.
// With target at x 130, sourceRect at 100 and area at 50, it reads from column 30 and writes from
// column 80. The target must lie inside the area, since the writes are not clipped.
void X11WindowExclusion::paintFrom(QImage& grab, const QRect& area, xcb_drawable_t source,
                                   const QRect& sourceRect, const QRect& target) const {
    xcb_connection_t* c = m_connection->get();
    const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, source, int16_t(target.x() - sourceRect.x()),
                      int16_t(target.y() - sourceRect.y()), uint16_t(target.width()),
                      uint16_t(target.height()), ~0u),
        nullptr));
    // The server refuses a rectangle that reaches outside a pixmap, and the grab then keeps what
    // was painted before. The length check skips sources with smaller pixels: 10 by 10 at 16 bits
    // gives 200 bytes, not 400.
    if (!reply || xcb_get_image_data_length(reply.get()) < target.width() * target.height() * 4)
        return;
    const uint8_t* data = xcb_get_image_data(reply.get());
    for (int y = 0; y < target.height(); ++y) {
        auto* row =
            reinterpret_cast<quint32*>(grab.scanLine(target.y() - area.y() + y)) + (target.x() - area.x());
        // Rows of 32-bit pixels arrive without padding, so the width is the stride here, while the
        // grab's rows go through scanLine().
        const auto* from = reinterpret_cast<const quint32*>(data) + qsizetype(y) * target.width();
        for (int x = 0; x < target.width(); ++x)
            row[x] = 0xFF000000u | from[x]; // windows of depth 32 count as opaque here
    }
}

bool X11WindowExclusion::exclude(QImage& grab, const QRect& area,
                                 const QList<xcb_window_t>& ownWindows) const {
    if (ownWindows.isEmpty())
        return true;
    if (!m_composite)
        return false;
    QSet<xcb_window_t> ours;
    for (xcb_window_t w : ownWindows)
        if (const xcb_window_t top = topLevelOf(w); top != XCB_NONE)
            ours.insert(top);
    // One snapshot of the stack serves both the covered region and the repainting, so positions
    // and order agree.
    const QList<TopLevel> stack = stackedTopLevels(*m_connection);
    // Clipping to the area keeps the writes below inside the image, and a region holds overlapping
    // windows of ours only once.
    QRegion covered;
    for (const TopLevel& t : stack)
        if (ours.contains(t.window))
            covered += t.rect.intersected(area);
    if (covered.isEmpty())
        return true;

    // The desktop background: the wallpaper pixmap that desktops publish on the root, else black.
    xcb_connection_t* c = m_connection->get();
    const xcb_atom_t wallpaper = m_connection->atom("_XROOTPMAP_ID");
    const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_connection->root(), wallpaper, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    // Four bytes are one pixmap id; without the property the length is 0 and the ground stays
    // black.
    const bool hasWallpaper = property && xcb_get_property_value_length(property.get()) == 4;
    const xcb_pixmap_t background =
        hasWallpaper ? *static_cast<xcb_pixmap_t*>(xcb_get_property_value(property.get())) : 0;
    for (const QRect& r : covered) {
        // Opaque black: QImage's RGB32 wants the fourth byte 0xFF, and smooth scaling blends by it,
        // so zeros would show as holes in a thumbnail.
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<quint32*>(grab.scanLine(y - area.y())) + (r.x() - area.x()),
                        r.width(), 0xFF000000u);
        if (background)
            paintFrom(grab, area, background, QRect(0, 0, INT16_MAX, INT16_MAX), r);
    }

    // Then every other window, bottom to top, from its own pixmap.
    for (const TopLevel& t : stack) {
        // Windows above ours are painted again too, because the ground just laid has wiped them
        // from this region.
        if (ours.contains(t.window))
            continue;
        const QRegion part = covered.intersected(t.rect);
        if (part.isEmpty())
            continue;
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        // The checked request waits for the outcome, so an error is handled here and does not turn
        // up among the connection's events.
        xcb_generic_error_t* e =
            xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, t.window, pixmap));
        if (e) {
            std::free(e); // not redirected: nothing to paint from
            continue;
        }
        for (const QRect& r : part)
            paintFrom(grab, area, pixmap, t.rect, r);
        // Gives back only this id; the window keeps its content.
        xcb_free_pixmap(c, pixmap);
    }
    // Freeing a pixmap has no reply to wait for, so the last requests could otherwise stay in
    // xcb's output buffer.
    xcb_flush(c);
    return true;
}

} // namespace glintfold::x11
