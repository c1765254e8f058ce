/*
 * Asks the X server, over Qt's own connection, which window owns a selection, in two round trips:
 * the name is turned into an atom, then the owner of that atom is queried.
 */
#include "X11Selections.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace glintfold::x11 {

std::optional<std::uint32_t> selectionOwner(QByteArrayView selection) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t* c = x11->connection();
    // The 0 is only_if_exists: a name no client has used yet is created, not refused.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(selection.size()), selection.data()), nullptr);
    if (!atom)
        return std::nullopt;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    std::free(atom);
    if (!owner)
        return std::nullopt;
    const std::uint32_t window = owner->owner;
    std::free(owner);
    return window;
}

} // namespace glintfold::x11
