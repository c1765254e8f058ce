#include "X11Compositing.h"

#include "X11Selections.h"

namespace glintfold::x11 {

bool compositingManagerRuns() {
    // Without a connection we cannot tell, and assume the usual.
    const std::optional<std::uint32_t> owner = selectionOwner("_NET_WM_CM_S0");
    return !owner || *owner != 0;
}

} // namespace glintfold::x11
