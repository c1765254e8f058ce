/*
 * Loads a picture in the background, fits it into the item and paints it with rounded corners. A
 * change of path, stamp or size limit goes through load(), which drops the old picture and
 * schedules a polish; updatePolish() then asks the window coordinator for a future, and the
 * watcher stores its result and requests a repaint. paint() draws from m_cut, a scaled copy made
 * on demand. Whatever changes the picture, the radius or the item's size must clear that copy.
 */
#include "RoundedThumbnail.h"

#include "ModelTypes.h"

#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace glintfold {

RoundedThumbnail::RoundedThumbnail(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // Runs for cancelled and empty futures too, such as the one load() sets, so the result is read
    // only after these checks.
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, [this] {
        const QFuture<QImage> future = m_watcher.future();
        if (future.isCanceled() || future.resultCount() == 0 || future.result().isNull())
            return; // unreadable: the view keeps its placeholder
        m_image = future.result();
        m_cut = {};
        Q_EMIT loadedChanged();
        update();
    });
}

void RoundedThumbnail::setPath(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
    load();
}

void RoundedThumbnail::setStamp(const QString& stamp) {
    if (stamp == m_stamp)
        return;
    m_stamp = stamp;
    Q_EMIT stampChanged();
    load();
}

void RoundedThumbnail::setMaxPixel(int maxPixel) {
    if (maxPixel == m_maxPixel)
        return;
    m_maxPixel = maxPixel;
    Q_EMIT maxPixelChanged();
    load();
}

void RoundedThumbnail::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    m_cut = {};
    Q_EMIT radiusChanged();
    update();
}

void RoundedThumbnail::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

void RoundedThumbnail::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the cut picture, which depends on the size alone.
    if (newGeometry.size() != oldGeometry.size()) {
        m_cut = {};
        update();
    }
}

void RoundedThumbnail::load() {
    // Properties set while QML builds the item only store their values; componentComplete() makes
    // the first load.
    if (!isComponentComplete())
        return;
    m_watcher.cancel(); // a cell scrolled past no longer needs its picture decoded
    // Read before the image is cleared, as loaded() looks at m_image.
    const bool was = loaded();
    m_image = {};
    m_cut = {};
    if (was)
        Q_EMIT loadedChanged();
    update();
    // Always a new future, if only an empty one: a picture of the path before must not arrive late.
    m_watcher.setFuture(QFuture<QImage>());
    // Asked for once laid out, when it is known whether the picture is on screen or built ahead.
    m_asking = true;
    polish();
}

void RoundedThumbnail::updatePolish() {
    QQuickPaintedItem::updatePolish();
    // Several changes before one polish, say a new path and a new stamp, end in a single request;
    // a polish for another reason asks for nothing.
    if (!std::exchange(m_asking, false))
        return;
    // The pictures come from the window coordinator that made this view's engine (none in a test
    // engine without one).
    const auto* windows =
        ModelTypes::engineObject<WindowCoordinator>(qmlEngine(this), ModelTypes::windowsKey);
    if (windows && !m_path.isEmpty() && m_maxPixel > 0)
        if (std::optional<QFuture<QImage>> future = windows->thumbnail(m_path, m_maxPixel, onScreen()))
            m_watcher.setFuture(*future);
}

bool RoundedThumbnail::onScreen() const {
    const QQuickWindow* w = window();
    if (!w)
        return false;
    // Starts from the whole window in scene coordinates and shrinks with each clipping ancestor;
    // once it is empty, nothing intersects it.
    QRectF shown(QPointF(), w->size());
    for (const QQuickItem* a = parentItem(); a; a = a->parentItem())
        if (a->clip())
            shown &= a->mapRectToScene(a->clipRect());
    return shown.intersects(mapRectToScene(boundingRect()));
}

QRectF RoundedThumbnail::fitted(QSizeF picture, const QRectF& bounds) {
    if (picture.isEmpty() || bounds.isEmpty())
        return {};
    // A 1600 × 900 picture in bounds of 320 × 320 becomes 320 × 180 at (0, 70). A smaller picture
    // is enlarged until it touches the bounds.
    const QSizeF size = picture.scaled(bounds.size(), Qt::KeepAspectRatio);
    return {bounds.center() - QPointF(size.width(), size.height()) / 2, size};
}

QImage RoundedThumbnail::cut(const QImage& picture, QSizeF bounds, qreal radius) {
    const QSize size = bounds.toSize();
    if (picture.isNull() || size.isEmpty())
        return {};
    // Whole device pixels: the picture's own edges stay sharp.
    const QRect target = fitted(picture.size(), QRectF(QPointF(), size)).toRect();
    // A very flat picture can round to no height: 10000 × 10 in 100 × 100 would be 0.1 pixels
    // high.
    if (target.isEmpty())
        return {};
    const QImage scaled = picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QBrush brush(scaled);
    // A texture brush starts at the painter's origin, so it is shifted to where the picture lies.
    brush.setTransform(QTransform::fromTranslate(target.x(), target.y()));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(), size), radius, radius);
    // The brush repeats its texture; the clip keeps the repeats out of the empty bands beside the
    // picture.
    painter.setClipRect(target);
    painter.fillPath(shape, brush);
    return out;
}

void RoundedThumbnail::paint(QPainter* painter) {
    if (m_image.isNull())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF device = size() * ratio;
    // Compared in device pixels, so a move to a screen of another ratio makes a new cut as well.
    // An item of 160 × 90 at ratio 1.5 needs 240 × 135, and a radius of 8 becomes 12.
    if (m_cut.isNull() || m_cut.size() != device.toSize()) {
        m_cut = cut(m_image, device, m_radius * ratio);
        m_cut.setDevicePixelRatio(ratio);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), m_cut);
}

} // namespace glintfold
