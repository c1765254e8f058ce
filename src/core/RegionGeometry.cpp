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

QRect RegionGeometry::pixelRect(const QRectF& points, double scale) {
    const double k = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    // The first pixel whose centre is at or past an edge; the tolerance keeps products such as
    // 0.1 × 3 from falling a hair short of a centre they reach exactly.
    const auto edge = [k](double point) { return static_cast<int>(std::ceil(point * k - 0.5 - 1e-9)); };
    const QRectF r = standardised(points);
    const int left = edge(r.left()), top = edge(r.top());
    return {left, top, std::max(1, edge(r.right()) - left), std::max(1, edge(r.bottom()) - top)};
}

} // namespace glintfold
