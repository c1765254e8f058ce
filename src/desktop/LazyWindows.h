#pragma once

#include "UiModule.h"
#include "WindowCoordinating.h"

#include <QLibrary>
#include <QStringList>
#include <memory>

namespace glintfold {

// The windows, from the UI module that is opened only when the first window is asked for: until then
// neither the module nor Qt Quick is loaded, and the program idling in the tray stays small.
class LazyWindows final : public WindowCoordinating {
public:
    // Candidate paths of the module, tried in order.
    LazyWindows(UiModuleArguments arguments, QStringList modulePaths);
    ~LazyWindows() override;

    void showLibrary() override;
    void showMini() override;
    void showSettings() override;
    void setHiddenForRegionSelection(bool hidden) override;

private:
    [[nodiscard]] WindowCoordinating* windows();

    UiModuleArguments m_arguments;
    QStringList m_paths;
    QLibrary m_library;
    std::unique_ptr<WindowCoordinating> m_windows;
    bool m_failed = false;
};

} // namespace glintfold
