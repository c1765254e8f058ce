/*
 * Computes the wording and position of the overlay's labels from plain rectangles, without state
 * or painting.
 */
#include "RegionOverlayLayout.h"

#include "DisplayInfo.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace glintfold {

QString RegionOverlayLayout::sizeLabel(const QRectF& r, bool existing) {
    const QString size = sizeInPoints(r.width(), r.height());
    return existing ? u"현재 영역 "_s + size : size;
}

QPointF RegionOverlayLayout::labelCentre(const QRectF& r, const QRectF& bounds) {
    double y = r.bottom() + 20;
    // 14 leaves room for the label's lower half: with bounds ending at 600, a region ending at 570
    // gives 590 + 14 = 604, so the label goes above.
    if (!(y + 14 < bounds.bottom()))
        y = std::max(r.top() - 20, 16.0);
    return {r.center().x(), y};
}

QRectF RegionOverlayLayout::pillRect(QSizeF text, QPointF centre, const QRectF& bounds, bool large) {
    const double h = large ? 18 : 10, v = large ? 10 : 5;
    const double width = text.width() + 2 * h, height = text.height() + 2 * v;
    double x = centre.x() - text.width() / 2 - h;
    // The left margin wins when the pill is too wide: 300 in bounds of 200 gives max(-108, 8) = 8.
    x = std::min(std::max(bounds.right() - width - 8, 8.0), std::max(x, 8.0));
    return {x, centre.y() - text.height() / 2 - v, width, height};
}

} // namespace glintfold
