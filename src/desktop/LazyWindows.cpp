#include "LazyWindows.h"

#include <QFileInfo>
#include <cstdio>

namespace glintfold {

LazyWindows::LazyWindows(UiModuleArguments arguments, QStringList modulePaths)
    : m_arguments(std::move(arguments))
    , m_paths(std::move(modulePaths)) {}

// The module stays loaded until the process ends: the windows' code lives in it.
LazyWindows::~LazyWindows() = default;

WindowCoordinating* LazyWindows::windows() {
    if (m_windows || m_failed)
        return m_windows.get();
    for (const QString& path : std::as_const(m_paths)) {
        if (!QFileInfo::exists(path))
            continue;
        m_library.setFileName(path);
        if (auto create = reinterpret_cast<CreateWindows>(m_library.resolve(createWindowsSymbol))) {
            m_windows.reset(create(&m_arguments));
            return m_windows.get();
        }
    }
    m_failed = true; // say it once; the tray and the hotkeys go on working
    std::fprintf(stderr, "Glintfold: 창 모듈을 열 수 없습니다 (%s).\n", qPrintable(m_library.errorString()));
    return nullptr;
}

void LazyWindows::showLibrary() {
    if (auto* w = windows())
        w->showLibrary();
}

void LazyWindows::showMini() {
    if (auto* w = windows())
        w->showMini();
}

void LazyWindows::showSettings() {
    if (auto* w = windows())
        w->showSettings();
}

void LazyWindows::setHiddenForRegionSelection(bool hidden) {
    if (m_windows) // no windows yet: nothing to hide, and no reason to load them
        m_windows->setHiddenForRegionSelection(hidden);
}

} // namespace glintfold
