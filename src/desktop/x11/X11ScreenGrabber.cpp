#include "X11ScreenGrabber.h"

#include "LargeBuffer.h"

#include <QMutex>
#include <QThreadPool>
#include <algorithm>
#include <cstring>
#include <functional>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>
#include <xcb/shm.h>

using namespace Qt::StringLiterals;

namespace glintfold::x11 {

namespace {

// One segment attached to the server and to us.
struct Segment {
    xcb_shm_seg_t id = 0;
    void* memory = nullptr;
    std::size_t size = 0;
    bool busy = false; // an image still shows its pixels
};

std::unique_ptr<Segment> attach(XcbConnection& connection, std::size_t size) {
    xcb_connection_t* c = connection.get();
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, uint32_t(id), 0));
    // Marked for removal at once: the kernel frees it when the last attachment goes.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        return nullptr;
    }
    return std::unique_ptr<Segment>(new Segment{segment, memory, size});
}

void detach(XcbConnection& connection, const Segment& s) {
    xcb_shm_detach(connection.get(), s.id);
    xcb_flush(connection.get());
    shmdt(s.memory);
}

// X leaves the fourth byte of a 24-bit pixel as it likes (0 on Xvfb); Qt's RGB32 wants it 0xFF, or
// smooth scaling and drawing take the pixels as transparent.
void setOpaque(uchar* pixels, std::size_t count) {
    auto* p = reinterpret_cast<std::uint32_t*>(pixels);
    for (std::size_t i = 0; i < count; ++i)
        p[i] |= 0xFF000000u;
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

// The kept segments; shared with the images that show their pixels, so that a segment outlives the
// grabber while an image still uses it.
struct X11ScreenGrabber::Pool {
    std::shared_ptr<XcbConnection> connection;
    QMutex mutex;
    std::vector<std::unique_ptr<Segment>> segments;
    int warming = 0;     // segments being made ready
    bool closed = false; // the grabber is gone: segments are detached once free
};

namespace {

// What an image of a segment does when it goes: gives the segment back.
using Lease = std::function<void()>;

void endLease(void* info) {
    auto* lease = static_cast<Lease*>(info);
    (*lease)();
    delete lease;
}

} // namespace

X11ScreenGrabber::X11ScreenGrabber(std::shared_ptr<XcbConnection> connection)
    : m_connection(std::move(connection))
    , m_pool(std::make_shared<Pool>()) {
    m_pool->connection = m_connection;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_connection->get(), &xcb_shm_id);
    m_shm = ext && ext->present;
}

X11ScreenGrabber::~X11ScreenGrabber() {
    releaseIdleSegments();
    QMutexLocker lock(&m_pool->mutex);
    m_pool->closed = true; // the busy ones go when their pictures do
}

void X11ScreenGrabber::releaseIdleSegments(int keep) {
    QMutexLocker lock(&m_pool->mutex);
    // The largest first: what is kept serves any grab the others served.
    std::stable_sort(m_pool->segments.begin(), m_pool->segments.end(),
                     [](const auto& a, const auto& b) { return a->size > b->size; });
    for (auto it = m_pool->segments.begin(); it != m_pool->segments.end();) {
        if ((*it)->busy || keep-- > 0) {
            ++it;
            continue;
        }
        detach(*m_connection, **it);
        it = m_pool->segments.erase(it);
    }
}

int X11ScreenGrabber::keptSegmentCount() const {
    QMutexLocker lock(&m_pool->mutex);
    return int(m_pool->segments.size());
}

QImage X11ScreenGrabber::grab(const QRect& rect, QString* error) const {
    if (m_shm && m_keep) {
        QImage image = grabShared(rect, error);
        if (!image.isNull())
            return image;
    }
    return grabPlain(rect, error);
}

void X11ScreenGrabber::warmUp(std::size_t bytes) const {
    {
        QMutexLocker lock(&m_pool->mutex);
        if (int(m_pool->segments.size()) + m_pool->warming >= keptSegments)
            return;
        ++m_pool->warming;
    }
    // Off the capture's way: a fresh segment's pages are made (and zeroed) when first touched, which
    // for a 4K screen takes longer than a plain GetImage.
    const std::shared_ptr<Pool> pool = m_pool;
    QThreadPool::globalInstance()->start([pool, bytes] {
        std::unique_ptr<Segment> segment = attach(*pool->connection, bytes);
        if (segment)
            std::memset(segment->memory, 0, segment->size);
        QMutexLocker lock(&pool->mutex);
        --pool->warming;
        if (!segment)
            return;
        if (pool->closed)
            detach(*pool->connection, *segment);
        else
            pool->segments.push_back(std::move(segment));
    });
}

QImage X11ScreenGrabber::grabShared(const QRect& rect, QString* error) const {
    xcb_connection_t* c = m_connection->get();
    if (!isRgb32(*m_connection))
        return {};
    const std::size_t bytes = std::size_t(rect.width()) * std::size_t(rect.height()) * 4;
    // A free, warm segment that is large enough; without one this grab goes the plain way and a
    // segment is made ready for the next. One too small for the screen now is let go.
    Segment* segment = nullptr;
    {
        QMutexLocker lock(&m_pool->mutex);
        for (auto it = m_pool->segments.begin(); it != m_pool->segments.end();) {
            if ((*it)->busy) {
                ++it;
                continue;
            }
            if ((*it)->size < bytes) {
                detach(*m_connection, **it);
                it = m_pool->segments.erase(it);
                continue;
            }
            segment = it->get();
            break;
        }
        if (segment)
            segment->busy = true;
    }
    if (!segment) {
        warmUp(bytes);
        return {};
    }
    const std::shared_ptr<Pool> pool = m_pool;
    const auto release = [pool, segment] {
        QMutexLocker lock(&pool->mutex);
        segment->busy = false;
        if (pool->closed) {
            detach(*pool->connection, *segment);
            pool->segments.erase(std::find_if(pool->segments.begin(), pool->segments.end(),
                                              [segment](const auto& s) { return s.get() == segment; }));
        }
    };
    xcb_generic_error_t* e = nullptr;
    const Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, m_connection->root(), int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment->id, 0),
        &e));
    if (!reply) {
        if (error)
            *error = u"X 서버가 화면을 돌려주지 않았습니다 (오류 %1)"_s.arg(e ? e->error_code : 0);
        std::free(e);
        release();
        return {};
    }
    auto* pixels = static_cast<uchar*>(segment->memory);
    setOpaque(pixels, std::size_t(rect.width()) * std::size_t(rect.height()));
    return QImage(pixels, rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32, endLease,
                  new Lease(release));
}

QImage X11ScreenGrabber::grabPlain(const QRect& rect, QString* error) const {
    xcb_connection_t* c = m_connection->get();
    if (!isRgb32(*m_connection)) {
        if (error)
            *error = u"지원하지 않는 화면 형식입니다 (깊이 %1)"_s.arg(m_connection->screen()->root_depth);
        return {};
    }
    LargeBuffer memory(std::size_t(rect.width()) * std::size_t(rect.height()) * 4);
    if (!memory)
        return {};
    struct Owned {
        std::uint8_t* data;
        std::size_t size;
    };
    auto* owned = new Owned{nullptr, memory.size()};
    owned->data = memory.take();
    QImage image(
        owned->data, rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32,
        [](void* info) {
            auto* o = static_cast<Owned*>(info);
            LargeBuffer::release(o->data, o->size);
            delete o;
        },
        owned);
    // Bands of rows of about 4 MB, all asked for at once and taken in order. One request is limited in
    // size anyway; small bands also let each reply's buffer (xcb allocates one per reply) reuse the
    // memory the last one freed, where one band of 16 MB came in fresh pages every time: a third of a
    // one-shot 4K capture went into the page faults of those buffers.
    constexpr std::size_t bandBytes = std::size_t(4) << 20;
    const std::size_t rowBytes = std::size_t(rect.width()) * 4;
    const int limitRows = std::max(1, int((xcb_get_maximum_request_length(c) * 4 - 64) / rowBytes));
    const int rowsPerBand = std::clamp(int(bandBytes / rowBytes), 1, limitRows);
    std::vector<xcb_get_image_cookie_t> cookies;
    for (int y = 0; y < rect.height(); y += rowsPerBand)
        cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->root(), int16_t(rect.x()),
                                        int16_t(rect.y() + y), uint16_t(rect.width()),
                                        uint16_t(std::min(rowsPerBand, rect.height() - y)), ~0u));
    bool failed = false;
    for (std::size_t band = 0; band < cookies.size(); ++band) {
        xcb_generic_error_t* e = nullptr;
        // Every reply is taken, also after a failure: xcb keeps those not asked for.
        const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookies[band], &e));
        const int y = int(band) * rowsPerBand, rows = std::min(rowsPerBand, rect.height() - y);
        if (failed || !reply || xcb_get_image_data_length(reply.get()) < rect.width() * rows * 4) {
            if (!failed && error)
                *error = u"X 서버가 화면을 돌려주지 않았습니다 (오류 %1)"_s.arg(e ? e->error_code : 0);
            std::free(e);
            failed = true;
            continue;
        }
        const uint8_t* data = xcb_get_image_data(reply.get());
        for (int r = 0; r < rows; ++r) {
            std::memcpy(image.scanLine(y + r), data + qsizetype(r) * rect.width() * 4, rowBytes);
            setOpaque(image.scanLine(y + r), std::size_t(rect.width()));
        }
    }
    if (failed)
        return {};
    return image;
}

} // namespace glintfold::x11
