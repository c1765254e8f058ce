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
    QObject::connect(&m_idle, &QTimer::timeout, [this] { m_grabber.releaseIdleSegments(1); });
}

X11ScreenCapturer::~X11ScreenCapturer() {
    // Tasks use this object's members, so running and queued ones must finish before those are
    // destroyed.
    m_pool.waitForDone();
}

// The capture thread reads both callbacks without a lock, so set them before the first capture.
void X11ScreenCapturer::setOwnWindows(OwnWindows ownWindows, HideOwnWindows hide) {
    m_ownWindows = std::move(ownWindows);
    m_hideOwnWindows = std::move(hide);
    m_exclusion.ensureRedirected();
}

QImage X11ScreenCapturer::grabWithoutOwnWindows(const QRect& rect, QString* error) const {
    const QList<xcb_window_t> own = m_ownWindows ? m_ownWindows() : QList<xcb_window_t>();
    if (own.isEmpty() || (!m_exclusion.available() && !m_hideOwnWindows))
        return m_grabber.grab(rect, error);
    // One instant of the screen: what lies under our windows is read from the other windows' pixmaps
    // after the screen itself, and another client drawing in between (a page turned 30 ms after the
    // press) would leave the picture torn along our window's edge. The server is held for both reads,
    // a few milliseconds; other clients' requests wait meanwhile, ours go on.
    if (m_exclusion.available()) {
        xcb_connection_t* c = m_connection->get();
        xcb_grab_server(c);
        QImage image = m_grabber.grab(rect, error);
        if (m_betweenReads)
            m_betweenReads();
        if (!image.isNull())
            (void)m_exclusion.exclude(image, rect, own);
        xcb_ungrab_server(c);
        xcb_flush(c);
        return image;
    }
    // Without Composite: hide our windows, give the other clients time to repaint what they
    // uncovered, grab again, and show ours again.
    m_hideOwnWindows(true);
    m_connection->sync();
    QThread::msleep(120);
    QImage image = m_grabber.grab(rect, error);
    m_hideOwnWindows(false);
    return image;
}

QFuture<CaptureOutcome> X11ScreenCapturer::capture(const CaptureTarget& target) {
    return QtConcurrent::run(&m_pool, [this, target] {
        CaptureOutcome outcome = captureNow(target);
        // A QTimer may only be started from its own thread, hence the queued call. Failed captures
        // restart the countdown as well.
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
    QList<PlanDisplay> displays;
    for (const Monitor& m : monitors)
        displays.append({m.id, m.uuid,
                         QRectF(QPointF(m.rect.topLeft()) / scale, QSizeF(m.rect.size()) / scale),
                         m.rect.size()});
    auto planned = CapturePlan::make(displays, target, QPointF(pointer) / scale);
    if (!planned.ok())
        return planned;
    CapturePlan p = std::move(planned).value();
    p.pixels.translate(monitors[p.display].rect.topLeft());
    return p;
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
    // The null image decides, not the text: a failed shared-memory attempt may leave a message
    // although the plain grab then succeeded, and a failed buffer allocation leaves none.
    if (image.isNull())
        return CaptureError::captureFailed(error.isEmpty() ? u"X 서버에서 화면을 읽지 못했습니다"_s : error);
    return CapturedImage{std::move(image), planned.value().scale};
}

} // namespace glintfold::x11
