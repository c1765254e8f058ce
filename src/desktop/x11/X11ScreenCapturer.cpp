#include "X11ScreenCapturer.h"

#include "RegionGeometry.h"

#include <QThread>
#include <QtConcurrent>
#include <cmath>

using namespace Qt::StringLiterals;

namespace glintfold::x11 {

X11ScreenCapturer::X11ScreenCapturer(std::shared_ptr<XcbConnection> connection, ScreenPermission& permission,
                                     double scale)
    : m_connection(std::move(connection))
    , m_permission(permission)
    , m_grabber(m_connection)
    , m_exclusion(m_connection)
    , m_scale(std::isfinite(scale) && scale > 0 ? scale : 1) {
    m_pool.setMaxThreadCount(1);
    m_idle.setSingleShot(true);
    m_idle.setInterval(keepMemoryMs);
    QObject::connect(&m_idle, &QTimer::timeout, [this] { m_grabber.releaseIdleSegments(); });
}

X11ScreenCapturer::~X11ScreenCapturer() {
    m_pool.waitForDone();
}

void X11ScreenCapturer::setOwnWindows(OwnWindows ownWindows, HideOwnWindows hide) {
    m_ownWindows = std::move(ownWindows);
    m_hideOwnWindows = std::move(hide);
    m_exclusion.ensureRedirected();
}

QImage X11ScreenCapturer::grabWithoutOwnWindows(const QRect& rect, QString* error) const {
    QImage image = m_grabber.grab(rect, error);
    if (image.isNull() || !m_ownWindows)
        return image;
    const QList<xcb_window_t> own = m_ownWindows();
    if (m_exclusion.exclude(image, rect, own) || !m_hideOwnWindows)
        return image;
    // Without Composite: hide our windows, give the other clients time to repaint what they
    // uncovered, grab again, and show ours again.
    m_hideOwnWindows(true);
    m_connection->sync();
    QThread::msleep(120);
    image = m_grabber.grab(rect, error);
    m_hideOwnWindows(false);
    return image;
}

QFuture<CaptureOutcome> X11ScreenCapturer::capture(const CaptureTarget& target) {
    return QtConcurrent::run(&m_pool, [this, target] {
        CaptureOutcome outcome = captureNow(target);
        QMetaObject::invokeMethod(&m_idle, qOverload<>(&QTimer::start), Qt::QueuedConnection);
        return outcome;
    });
}

QPoint X11ScreenCapturer::pointer() const {
    xcb_connection_t* c = m_connection->get();
    const Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_connection->root()), nullptr));
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
}

Result<CapturePlan, CaptureError> X11ScreenCapturer::plan(const QList<Monitor>& monitors,
                                                          const CaptureTarget& target, QPoint pointer,
                                                          double scale) {
    const Monitor* display = nullptr;
    QRectF wanted;
    if (const auto* region = std::get_if<CaptureRegion>(&target)) {
        for (const Monitor& m : monitors)
            if (m.id == region->displayID)
                display = &m;
        if (!display)
            return CaptureError::displayNotFound();
        wanted = region->rect;
    } else {
        const auto& named = std::get<FullScreenTarget>(target).display;
        for (const Monitor& m : monitors)
            if (!display && named && m.uuid == *named)
                display = &m;
        // A named display that is not attached is no error: the display under the pointer is meant.
        for (const Monitor& m : monitors)
            if (!display && m.rect.contains(pointer))
                display = &m;
        if (!display && !monitors.isEmpty())
            display = &monitors.first(); // the primary
        if (!display)
            return CaptureError::displayNotFound();
    }
    const QRectF bounds(0, 0, display->rect.width() / scale, display->rect.height() / scale);
    if (wanted.isNull())
        wanted = bounds;
    const auto crop = RegionGeometry::validated(wanted, bounds);
    if (!crop)
        return CaptureError::regionOutOfBounds();
    const QSize size = RegionGeometry::pixelSize(crop->size(), scale);
    const QPoint origin(display->rect.x() + int(std::lround(crop->x() * scale)),
                        display->rect.y() + int(std::lround(crop->y() * scale)));
    // Never past the display's own pixels, whatever the rounding.
    return CapturePlan{QRect(origin, size).intersected(display->rect), scale};
}

CaptureOutcome X11ScreenCapturer::captureNow(const CaptureTarget& target) const {
    if (!m_permission.check()) {
        m_permission.request();
        return CaptureError::permissionDenied();
    }
    const auto planned = plan(monitors(*m_connection), target, pointer(), m_scale);
    if (!planned.ok())
        return planned.error();
    QString error;
    QImage image = grabWithoutOwnWindows(planned.value().pixels, &error);
    if (image.isNull())
        return CaptureError::captureFailed(error.isEmpty() ? u"X 서버에서 화면을 읽지 못했습니다"_s : error);
    return CapturedImage{std::move(image), planned.value().scale};
}

} // namespace glintfold::x11
