#pragma once

#include "DesktopServices.h"

namespace glintfold::x11 {

// X11 lets every client read the screen: the permission is always there and there is no record to
// reset. (A Wayland session asks the screenshot portal instead.)
class X11ScreenPermission final : public ScreenPermission {
public:
    bool check() override { return true; }
    bool request() override { return true; }
    void openSettings() override {}
    bool resetRecord() override { return true; }
};

} // namespace glintfold::x11
