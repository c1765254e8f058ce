#include "RegionGeometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

QList<int> DisplayArrangement::order(const QList<QRectF>& frames) {
    QList<int> indexes(frames.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    std::stable_sort(indexes.begin(), indexes.end(), [&](int a, int b) {
        const QRectF fa = standardised(frames[a]), fb = standardised(frames[b]);
        if (fa.left() != fb.left())
            return fa.left() < fb.left();
        // Global space grows upward, so a larger maximum y is the higher top edge.
        return fa.bottom() > fb.bottom();
    });
    return indexes;
}

QList<QRectF> DisplayArrangement::tiles(const QList<QRectF>& frames, QSizeF fitting) {
    if (frames.isEmpty())
        return {};
    // A plain min/max union: QRectF::united would skip frames of zero size.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QRectF& raw : frames) {
        const QRectF frame = standardised(raw);
        minX = std::min(minX, frame.left());
        minY = std::min(minY, frame.top());
        maxX = std::max(maxX, frame.right());
        maxY = std::max(maxY, frame.bottom());
    }
    const QRectF united(minX, minY, maxX - minX, maxY - minY);
    if (!(united.width() > 0) || !(united.height() > 0))
        return {};

    const double f = std::min(fitting.width() / united.width(), fitting.height() / united.height());
    const double ox = (fitting.width() - united.width() * f) / 2;
    const double oy = (fitting.height() - united.height() * f) / 2;
    QList<QRectF> out;
    out.reserve(frames.size());
    for (const QRectF& raw : frames) {
        const QRectF frame = standardised(raw);
        // Flip the axis: the display whose top edge is highest is drawn at the top.
        out.append(QRectF(ox + f * (frame.left() - united.left()),
                          oy + f * (united.bottom() - frame.bottom()), f * frame.width(),
                          f * frame.height()));
    }
    return out;
}

} // namespace glintfold
