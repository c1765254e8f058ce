#include "WaylandScreenCapturer.h"

#include "DisplayIdentity.h"
#include "PortalScreenshot.h"
#include "RegionGeometry.h"

#include <QPromise>
#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

bool usesScreenCopy(const WaylandDisplay& display) {
    return display.screencopy() && qEnvironmentVariable("GLINTFOLD_WAYLAND_CAPTURE") != u"portal"_s;
}

WaylandScreenCapturer::WaylandScreenCapturer(PortalPermission& permission)
    : WaylandScreenCapturer(static_cast<ScreenPermission&>(permission)) {
    m_portalPermission = &permission;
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
    QMetaObject::invokeMethod(
        m_worker, [this] { m_display.reset(); }, Qt::BlockingQueuedConnection);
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

QList<QImage> WaylandScreenCapturer::grabScreens(const QStringList& names) {
    QFuture<QList<QImage>> future = onCaptureThread([this, names]() -> QList<QImage> {
        QList<QImage> pictures(names.size());
        if (!m_display)
            m_display = WaylandDisplay::connect();
        if (!m_display || !m_display->roundtrip())
            return pictures;
        const QList<Output> outputs = m_display->outputs();
        // Where the compositor offers no screen copies (KDE, GNOME) the overlay was a grey sheet:
        // the screenshot portal's picture of the whole desktop instead, one for all the outputs,
        // each output's part cut out of it.
        const bool copies = usesScreenCopy(*m_display);
        QImage desktop;
        if (!copies) {
            const PortalScreenshot::Outcome shot =
                PortalScreenshot::take({!m_portalPermission || m_portalPermission->mayAsk(), m_asking});
            if (shot.status != PortalScreenshot::Outcome::Status::taken)
                return pictures;
            desktop = shot.image;
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            const auto found = std::ranges::find(outputs, names[i], &Output::name);
            if (found == outputs.end())
                continue;
            pictures[i] = copies ? m_display->copyOutput(*found, nullptr).value_or(QImage())
                                 : outputOf(desktop, displaysOf(outputs), int(found - outputs.begin()));
        }
        return pictures;
    });
    future.waitForFinished();
    return future.result();
}

QList<PlanDisplay> WaylandScreenCapturer::displaysOf(const QList<Output>& outputs) {
    QList<PlanDisplay> displays;
    for (const Output& o : outputs) {
        const QString key = u"output:"_s + o.name;
        const bool turned = o.transform % 2 == 1;
        displays.append({DisplayIdentity::number(key), DisplayIdentity::uuid(key), o.logical,
                         turned ? o.mode.transposed() : o.mode});
    }
    return displays;
}

CaptureOutcome WaylandScreenCapturer::captureNow(const CaptureTarget& target) {
    // A refusal on record stands; one the desktop gave when last asked is asked again: the user may
    // have changed their mind, and the desktop's question is how they say so.
    if (!m_permission.check() && m_permission.refusal() != ScreenPermission::Refusal::whenAsked) {
        m_permission.request();
        return m_permission.refusal() == ScreenPermission::Refusal::onRecord
                   ? CaptureError::permissionDenied(
                         u"이 데스크톱에 Glintfold의 화면 캡처를 거부한 기록이 있습니다. "_s +
                         m_permission.settingsPlace() +
                         u"에서 허용하거나 보관함 창의 \"다시 묻기\"를 눌러 주세요."_s)
                   : CaptureError::permissionDenied();
    }
    if (!m_display)
        m_display = WaylandDisplay::connect();
    if (!m_display || !m_display->roundtrip()) {
        m_display.reset(); // gone: the next capture connects again
        return CaptureError::captureFailed(u"Wayland 컴포지터에 연결할 수 없습니다"_s);
    }
    const QList<PlanDisplay> displays = displaysOf(m_display->outputs());
    const auto planned = CapturePlan::make(displays, target, std::nullopt);
    if (!planned.ok())
        return planned.error();
    const CapturePlan& p = planned.value();

    // Returns once the compositor has been told (OwnWindows); a screen copy shows the next frame it
    // draws, which is without them.
    // Brought back after whatever happened: a window shown meanwhile is kept out until then.
    if (m_hide)
        m_hide(true);
    auto bringBack = qScopeGuard([this] {
        if (m_hide)
            m_hide(false);
    });
    QString error;
    std::optional<QImage> whole;
    if (usesScreenCopy(*m_display)) {
        whole = m_display->copyOutput(m_display->outputs()[p.display], &error);
    } else {
        PortalScreenshot::Outcome shot =
            PortalScreenshot::take({!m_portalPermission || m_portalPermission->mayAsk(), m_asking});
        if (m_portalPermission)
            m_portalPermission->noteAnswer(shot.status == PortalScreenshot::Outcome::Status::taken);
        if (shot.status == PortalScreenshot::Outcome::Status::denied) {
            return m_portalPermission ? m_portalPermission->refused(shot.asked)
                                      : CaptureError::permissionDenied();
        }
        error = shot.detail;
        if (shot.status == PortalScreenshot::Outcome::Status::taken)
            whole = outputOf(shot.image, displays, p.display);
    }
    bringBack.dismiss();
    if (m_hide)
        m_hide(false);
    if (!whole || whole->isNull())
        return CaptureError::captureFailed(error.isEmpty() ? u"화면을 읽지 못했습니다"_s : error);
    QImage image = p.pixels == whole->rect() ? std::move(*whole) : whole->copy(p.pixels);
    if (image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB32);
    return CapturedImage{std::move(image), p.scale};
}

QImage WaylandScreenCapturer::outputOf(const QImage& desktop, const QList<PlanDisplay>& displays, int index) {
    // The portal draws the whole layout at one scale (the largest, on wlroots): the output's part of
    // it is cut out and brought to the output's own pixels, so that a scale-1 display beside a
    // scale-2 one is saved at its own size and resolution, as a screen copy would give it.
    QRectF layout;
    for (const PlanDisplay& d : displays)
        layout |= d.frame;
    if (layout.width() <= 0 || desktop.isNull())
        return {};
    const double factor = desktop.width() / layout.width();
    const PlanDisplay& d = displays[index];
    QImage part = desktop.copy(RegionGeometry::pixelRect(d.frame.translated(-layout.topLeft()), factor));
    if (part.size() != d.pixels)
        part = part.scaled(d.pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return part;
}

} // namespace glintfold::wayland
