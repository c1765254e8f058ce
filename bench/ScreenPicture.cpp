/*
 * Copies a picture into a pixmap held by the X server and makes that pixmap the root window's
 * background. The pixels travel in strips, since one request can carry only a limited number of
 * bytes. The pixmap is filled before it is installed, and the root is cleared afterwards so that
 * the new background is drawn.
 */
#include "ScreenPicture.h"

#include "XcbConnection.h"

#include <algorithm>

namespace glintfold::bench {

bool showOnScreen(const QImage& image, bool outliveUs) {
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    const auto connection = x11::XcbConnection::open();
    if (picture.isNull() || !connection)
        return false;
    xcb_connection_t* c = connection->get();
    const xcb_window_t root = connection->root();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, connection->screen()->root_depth, pixmap, root, uint16_t(picture.width()),
                      uint16_t(picture.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // The limit is counted in 4-byte units and 64 bytes are kept back for the request's header. A
    // limit of 65535 units and a width of 3840 give (262140 - 64) / 15360, so 17 rows a strip.
    const int rows = std::max(1, int((xcb_get_maximum_request_length(c) * 4 - 64) / (picture.width() * 4)));
    for (int y = 0; y < picture.height(); y += rows) {
        const int n = std::min(rows, picture.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(picture.width()), uint16_t(n), 0,
                      int16_t(y), 0, connection->screen()->root_depth, uint32_t(n * picture.bytesPerLine()),
                      picture.constScanLine(y));
    }
    const uint32_t background[] = {pixmap};
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, background);
    // Changing the background repaints nothing by itself; a zero width and height stretch the
    // cleared area to the window's edges.
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    if (outliveUs)
        xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT); // the pixmap outlives us
    else
        xcb_free_pixmap(c, pixmap); // the root keeps its background till the next
    connection->sync();
    return true;
}

} // namespace glintfold::bench
