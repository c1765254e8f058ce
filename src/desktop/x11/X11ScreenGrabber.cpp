#include "X11ScreenGrabber.h"

#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

using namespace Qt::StringLiterals;

namespace glintfold::x11 {

namespace {

struct SharedSegment {
    std::shared_ptr<XcbConnection> connection;
    xcb_shm_seg_t segment = 0;
    void* memory = nullptr;
};

void releaseSegment(void* info) {
    auto* s = static_cast<SharedSegment*>(info);
    xcb_shm_detach(s->connection->get(), s->segment);
    xcb_flush(s->connection->get());
    shmdt(s->memory);
    delete s;
}

// Depth-24 and depth-32 root windows use 32 bits per pixel, B G R X in memory on little-endian
// servers: exactly QImage::Format_RGB32.
bool isRgb32(const XcbConnection& c) {
    const xcb_setup_t* setup = xcb_get_setup(c.get());
    if (c.screen()->root_depth != 24 && c.screen()->root_depth != 32)
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == c.screen()->root_depth)
            return it.data->bits_per_pixel == 32 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    return false;
}

} // namespace

X11ScreenGrabber::X11ScreenGrabber(std::shared_ptr<XcbConnection> connection)
    : m_connection(std::move(connection)) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_connection->get(), &xcb_shm_id);
    m_shm = ext && ext->present;
}

QImage X11ScreenGrabber::grab(const QRect& rect, QString* error) const {
    if (m_shm) {
        QImage image = grabShared(rect, error);
        if (!image.isNull())
            return image;
    }
    return grabPlain(rect, error);
}

QImage X11ScreenGrabber::grabShared(const QRect& rect, QString* error) const {
    xcb_connection_t* c = m_connection->get();
    if (!isRgb32(*m_connection))
        return {};
    const qsizetype bytes = qsizetype(rect.width()) * rect.height() * 4;
    const int id = shmget(IPC_PRIVATE, size_t(bytes), IPC_CREAT | 0600);
    if (id < 0)
        return {};
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return {};
    }
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    xcb_generic_error_t* attachError =
        xcb_request_check(c, xcb_shm_attach_checked(c, segment, uint32_t(id), 0));
    // Marked for removal at once: the kernel frees it when the last attachment goes.
    shmctl(id, IPC_RMID, nullptr);
    if (attachError) {
        std::free(attachError);
        shmdt(memory);
        return {};
    }
    auto* info = new SharedSegment{m_connection, segment, memory};
    xcb_generic_error_t* e = nullptr;
    const Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, m_connection->root(), int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment, 0),
        &e));
    if (!reply) {
        if (error)
            *error = u"X 서버가 화면을 돌려주지 않았습니다 (오류 %1)"_s.arg(e ? e->error_code : 0);
        std::free(e);
        releaseSegment(info);
        return {};
    }
    return QImage(static_cast<uchar*>(memory), rect.width(), rect.height(), rect.width() * 4,
                  QImage::Format_RGB32, releaseSegment, info);
}

QImage X11ScreenGrabber::grabPlain(const QRect& rect, QString* error) const {
    xcb_connection_t* c = m_connection->get();
    if (!isRgb32(*m_connection)) {
        if (error)
            *error = u"지원하지 않는 화면 형식입니다 (깊이 %1)"_s.arg(m_connection->screen()->root_depth);
        return {};
    }
    QImage image(rect.size(), QImage::Format_RGB32);
    // One request is limited in size; big areas come in bands of rows.
    const int rowsPerBand =
        std::max(1, int((xcb_get_maximum_request_length(c) * 4 - 64) / (rect.width() * 4)));
    for (int y = 0; y < rect.height(); y += rowsPerBand) {
        const int rows = std::min(rowsPerBand, rect.height() - y);
        xcb_generic_error_t* e = nullptr;
        const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->root(), int16_t(rect.x()),
                          int16_t(rect.y() + y), uint16_t(rect.width()), uint16_t(rows), ~0u),
            &e));
        if (!reply || xcb_get_image_data_length(reply.get()) < rect.width() * rows * 4) {
            if (error)
                *error = u"X 서버가 화면을 돌려주지 않았습니다 (오류 %1)"_s.arg(e ? e->error_code : 0);
            std::free(e);
            return {};
        }
        const uint8_t* data = xcb_get_image_data(reply.get());
        for (int r = 0; r < rows; ++r)
            std::memcpy(image.scanLine(y + r), data + qsizetype(r) * rect.width() * 4,
                        size_t(rect.width()) * 4);
    }
    return image;
}

} // namespace glintfold::x11
