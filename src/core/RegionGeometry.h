#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <optional>

// Rules for capture regions. Rectangles may come in with negative sizes; every rule works on the
// standardised rectangle (QRectF::normalized).
namespace glintfold::RegionGeometry {

inline constexpr double minimumSide = 10;

[[nodiscard]] bool isFinite(const QRectF& rect);
// Finite, and at least 10 by 10 points (sizes taken as absolute values).
[[nodiscard]] bool isSelectable(const QRectF& rect);
// The standardised rectangle spanned by a drag from one point to another.
[[nodiscard]] QRectF rect(QPointF from, QPointF to);
// The rectangle clipped to the bounds with its edges snapped to whole points, when still selectable.
[[nodiscard]] std::optional<QRectF> validated(const QRectF& rect, const QRectF& bounds);
// Points times scale, rounded, at least 1 each way; an unusable scale counts as 1.
[[nodiscard]] QSize pixelSize(QSizeF size, double scale);

} // namespace glintfold::RegionGeometry
