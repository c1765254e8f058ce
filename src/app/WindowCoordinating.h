#pragma once

namespace glintfold {

// The program's three windows as the tray, the switches and the model ask for them. The shell sees
// only this; the windows themselves live in the UI library.
class WindowCoordinating {
public:
    virtual ~WindowCoordinating() = default;
    virtual void showLibrary() = 0;
    virtual void showMini() = 0;
    virtual void showSettings() = 0;
    // True hides the visible library and mini windows for a region selection; false shows them again.
    virtual void setHiddenForRegionSelection(bool hidden) = 0;
};

} // namespace glintfold
