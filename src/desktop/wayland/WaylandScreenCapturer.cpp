#include "WaylandScreenCapturer.h"

#include "DisplayIdentity.h"
#include "PortalScreenshot.h"
#include "RegionGeometry.h"

#include <QPromise>
#include <cmath>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

// Long enough for the compositor to draw a frame without the windows just hidden.
constexpr unsigned long repaintMs = 80;

} // namespace

bool usesScreenCopy(const WaylandDisplay& display) {
    return display.screencopy() && qEnvironmentVariable("GLINTFOLD_WAYLAND_CAPTURE") != u"portal"_s;
}

WaylandScreenCapturer::WaylandScreenCapturer(ScreenPermission& permission)
    : m_permission(permission)
    , m_worker(new QObject) {
    m_thread.setObjectName(u"WaylandCapture"_s);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

WaylandScreenCapturer::~WaylandScreenCapturer() {
    // The connection belongs to the capture thread: it goes there too.
    QMetaObject::invokeMethod(m_worker, [this] { m_display.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

template<typename F> auto WaylandScreenCapturer::onCaptureThread(F job) {
    using R = decltype(job());
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> future = promise->future();
    QMetaObject::invokeMethod(m_worker, [promise, job = std::move(job)]() mutable {
        promise->addResult(job());
        promise->finish();
    });
    return future;
}

QFuture<CaptureOutcome> WaylandScreenCapturer::capture(const CaptureTarget& target) {
    return onCaptureThread([this, target] { return captureNow(target); });
}

QImage WaylandScreenCapturer::grabScreen(const QString& name) {
    QFuture<QImage> future = onCaptureThread([this, name]() -> QImage {
        if (!m_display)
            m_display = WaylandDisplay::connect();
        if (!m_display || !m_display->roundtrip())
            return {};
        for (const Output& o : m_display->outputs())
            if (o.name == name)
                return m_display->copyOutput(o, nullptr).value_or(QImage());
        return {};
    });
    future.waitForFinished();
    return future.result();
}

QList<Screen> WaylandScreenCapturer::screensOf(const QList<Output>& outputs) {
    QList<Screen> screens;
    for (const Output& o : outputs) {
        const QString key = u"output:"_s + o.name;
        // The pixels the output shows: its mode, turned as it is turned.
        const bool turned = o.transform % 2 == 1;
        screens.append({DisplayIdentity::number(key), DisplayIdentity::uuid(key), o.name, o.logical,
                        turned ? o.mode.transposed() : o.mode});
    }
    return screens;
}

Result<CapturePlan, CaptureError> WaylandScreenCapturer::plan(const QList<Screen>& screens,
                                                              const CaptureTarget& target) {
    int index = -1;
    QRectF wanted;
    if (const auto* region = std::get_if<CaptureRegion>(&target)) {
        for (int i = 0; i < screens.size(); ++i)
            if (screens[i].id == region->displayID)
                index = i;
        if (index < 0)
            return CaptureError::displayNotFound();
        wanted = region->rect;
    } else {
        const auto& named = std::get<FullScreenTarget>(target).display;
        for (int i = 0; i < screens.size() && index < 0; ++i)
            if (named && screens[i].uuid == *named)
                index = i;
        // Wayland tells no client where the pointer is: without a named display, the first output.
        if (index < 0 && !screens.isEmpty())
            index = 0;
        if (index < 0)
            return CaptureError::displayNotFound();
    }
    const Screen& s = screens[index];
    if (s.logical.width() <= 0 || s.pixels.width() <= 0)
        return CaptureError::displayNotFound();
    const double scale = double(s.pixels.width()) / s.logical.width();
    const QRectF bounds(0, 0, s.logical.width(), s.logical.height());
    if (wanted.isNull())
        wanted = bounds;
    const auto crop = RegionGeometry::validated(wanted, bounds);
    if (!crop)
        return CaptureError::regionOutOfBounds();
    const QSize size = RegionGeometry::pixelSize(crop->size(), scale);
    const QPoint origin(int(std::lround(crop->x() * scale)), int(std::lround(crop->y() * scale)));
    return CapturePlan{index, QRect(origin, size).intersected(QRect(QPoint(), s.pixels)), scale};
}

CaptureOutcome WaylandScreenCapturer::captureNow(const CaptureTarget& target) {
    if (!m_permission.check()) {
        m_permission.request();
        return CaptureError::permissionDenied();
    }
    if (!m_display)
        m_display = WaylandDisplay::connect();
    if (!m_display || !m_display->roundtrip()) {
        m_display.reset(); // gone: the next capture connects again
        return CaptureError::captureFailed(u"Wayland 컴포지터에 연결할 수 없습니다"_s);
    }
    const QList<Screen> screens = screensOf(m_display->outputs());
    const auto planned = plan(screens, target);
    if (!planned.ok())
        return planned.error();
    const CapturePlan& p = planned.value();

    const bool hidden = m_hide && m_hide(true);
    if (hidden)
        QThread::msleep(repaintMs);
    QString error;
    std::optional<QImage> whole;
    double pixelsPerPoint = p.scale;
    QRect pixels = p.pixels;
    if (usesScreenCopy(*m_display)) {
        whole = m_display->copyOutput(m_display->outputs()[p.screen], &error);
    } else {
        // The portal gives the whole layout at one scale: the output's part of it is cut out.
        PortalScreenshot::Outcome shot = PortalScreenshot::take();
        if (shot.status == PortalScreenshot::Outcome::Status::denied) {
            if (hidden)
                m_hide(false);
            return CaptureError::permissionDenied();
        }
        error = shot.detail;
        if (shot.status == PortalScreenshot::Outcome::Status::taken) {
            QRect layout;
            for (const Screen& s : screens)
                layout |= s.logical;
            const double factor = double(shot.image.width()) / std::max(1, layout.width());
            const Screen& s = screens[p.screen];
            const QRectF crop = QRectF(p.pixels.topLeft() / p.scale, p.pixels.size() / p.scale)
                                    .translated(s.logical.topLeft() - layout.topLeft());
            pixels = QRect(QPoint(int(std::lround(crop.x() * factor)), int(std::lround(crop.y() * factor))),
                           RegionGeometry::pixelSize(crop.size(), factor));
            pixelsPerPoint = factor;
            whole = std::move(shot.image);
        }
    }
    if (hidden)
        m_hide(false);
    if (!whole || whole->isNull())
        return CaptureError::captureFailed(error.isEmpty() ? u"화면을 읽지 못했습니다"_s : error);
    QImage image = pixels == whole->rect() ? std::move(*whole) : whole->copy(pixels);
    if (image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB32);
    return CapturedImage{std::move(image), pixelsPerPoint};
}

} // namespace glintfold::wayland
