#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

// The left-to-right order of displays and the miniature of their layout.
namespace glintfold::DisplayArrangement {

// Indexes of the frames (global space, y upward) from left to right, the higher top first on ties.
[[nodiscard]] QList<int> order(const QList<QRectF>& frames);
// The frames scaled and centred into a picture of the given size, y downward.
[[nodiscard]] QList<QRectF> tiles(const QList<QRectF>& frames, QSizeF fitting);

} // namespace glintfold::DisplayArrangement
