#include "RegionGeometry.h"

#include <algorithm>
#include <cmath>

namespace glintfold {

namespace {

QRectF standardised(const QRectF& r) {
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return {x, y, w, h};
}

} // namespace

bool RegionGeometry::isFinite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

bool RegionGeometry::isSelectable(const QRectF& r) {
    return isFinite(r) && std::abs(r.width()) >= minimumSide && std::abs(r.height()) >= minimumSide;
}

QRectF RegionGeometry::rect(QPointF a, QPointF b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y())};
}

std::optional<QRectF> RegionGeometry::validated(const QRectF& r, const QRectF& bounds) {
    if (!isFinite(r) || !isFinite(bounds))
        return std::nullopt;
    const QRectF a = standardised(r);
    const QRectF b = standardised(bounds);
    const double minX = std::max(a.left(), b.left());
    const double minY = std::max(a.top(), b.top());
    const double maxX = std::min(a.right(), b.right());
    const double maxY = std::min(a.bottom(), b.bottom());
    if (minX > maxX || minY > maxY)
        return std::nullopt;
    // std::round takes halves away from zero. The size is the difference of rounded edges.
    const double x0 = std::round(minX), y0 = std::round(minY);
    const QRectF snapped(x0, y0, std::round(maxX) - x0, std::round(maxY) - y0);
    if (!isSelectable(snapped))
        return std::nullopt;
    return snapped;
}

QSize RegionGeometry::pixelSize(QSizeF size, double scale) {
    const double k = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    const auto side = [k](double points) { return std::max(1, static_cast<int>(std::round(points * k))); };
    return {side(size.width()), side(size.height())};
}

} // namespace glintfold
