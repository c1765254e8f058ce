#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace glintfold::x11 {

// The window that owns an X selection ("CLIPBOARD", "_NET_WM_CM_S0") now, asked of the server: Qt
// only knows what it was told, and a SetSelectionOwner with an older timestamp than the selection's
// last change is ignored by the server without a word. 0 when nobody owns it; none without a
// connection to an X server.
[[nodiscard]] std::optional<std::uint32_t> selectionOwner(QByteArrayView selection);

} // namespace glintfold::x11
