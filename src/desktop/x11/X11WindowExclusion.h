#pragma once

#include "XcbConnection.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <memory>

namespace glintfold::x11 {

// Leaves the program's own windows out of a screen grab without hiding them.
//
// With the Composite extension every top-level window keeps its whole content in an off-screen pixmap,
// even where other windows cover it. So the part of a grab that our windows cover is painted again from
// the pixmaps of the other windows beneath them, bottom to top, over the desktop background.
class X11WindowExclusion {
public:
    explicit X11WindowExclusion(std::shared_ptr<XcbConnection> connection);

    // Turns on automatic redirection of the top-level windows when no compositing manager does it, so
    // that every window has a pixmap; the screen looks exactly as before. False without Composite.
    bool ensureRedirected();
    [[nodiscard]] bool available() const { return m_composite; }

    // Repaints, in a grab of `area` (root coordinates), what the given windows of ours cover.
    // False when it cannot (no Composite): the caller must hide the windows instead.
    bool exclude(QImage& grab, const QRect& area, const QList<xcb_window_t>& ownWindows) const;

private:
    [[nodiscard]] xcb_window_t topLevelOf(xcb_window_t window) const;
    void paintFrom(QImage& grab, const QRect& area, xcb_drawable_t source, const QRect& sourceRect,
                   const QRect& target) const;

    std::shared_ptr<XcbConnection> m_connection;
    bool m_composite = false;
};

} // namespace glintfold::x11
