#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Where the region overlay puts its labels; y grows downward, units are the display's points.
namespace glintfold::RegionOverlayLayout {

// "800 × 600", or "현재 영역 800 × 600" for the region chosen before.
[[nodiscard]] QString sizeLabel(const QRectF& region, bool existing);
// The size label's centre: 20 points below the region, or above it when there is no room below
// (never closer than 16 to the top).
[[nodiscard]] QPointF labelCentre(const QRectF& region, const QRectF& bounds);
// A pill around text of the given size, kept 8 points inside the bounds horizontally while it fits.
[[nodiscard]] QRectF pillRect(QSizeF textSize, QPointF centre, const QRectF& bounds, bool large);

inline const QString instruction = QStringLiteral("드래그해서 캡처할 영역을 지정하세요  ·  Esc 취소");

} // namespace glintfold::RegionOverlayLayout
