#pragma once

#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>

// Names for displays that stay the same across sessions and between X11 and Wayland: both derive
// them from the same key ("output:DP-1" for a connector).
namespace glintfold::DisplayIdentity {

// A name-based UUID (version 5), upper case, 8-4-4-4-12.
[[nodiscard]] QString uuid(const QString& key);
// A 32-bit display number for stored regions where the platform has none of its own (Wayland):
// FNV-1a of the key, never 0.
[[nodiscard]] std::uint32_t number(const QString& key);

// Window systems place the origin at the top-left with y downward; the displays' global space has its
// origin at the primary display's bottom-left with y upward.
[[nodiscard]] QRectF globalFrame(const QRect& rect, const QRect& primary);

} // namespace glintfold::DisplayIdentity
