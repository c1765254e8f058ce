#pragma once

#include <QColor>

namespace glintfold {

// The program's own accent colour, #FF5C33: the main buttons, the selection, the drawn icons and the
// corner preview all take it from here.
inline constexpr QRgb accentRgb = 0xFFFF5C33;

inline QColor accentColor() {
    return QColor::fromRgba(accentRgb);
}

} // namespace glintfold
