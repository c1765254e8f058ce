#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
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
// The pixels a rectangle of points covers at a scale: those whose centres lie inside it, at least one
// each way; an unusable scale counts as 1. Edges, not origin and size, are rounded, so that a region
// at scale 1.5 is as many pixels as the screen shows of it and neighbouring regions never overlap.
[[nodiscard]] QRect pixelRect(const QRectF& points, double scale);

} // namespace glintfold::RegionGeometry
