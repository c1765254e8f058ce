#pragma once

#include "Preferences.h"
#include "WindowCoordinating.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <functional>

namespace glintfold {

class AppModel;
class ViewModel;

// What the program hands the UI module when it loads it.
struct UiModuleArguments {
    AppModel* model;
    ViewModel* views; // what the views bind to
    std::function<QFuture<QImage>(const QString& path, int maxPixel)> thumbnails;
    Preferences* preferences;
    std::function<void()> libraryShown;
    std::function<void()> miniShown;
};

// The module's one exported function.
using CreateWindows = WindowCoordinating* (*)(const UiModuleArguments*);
inline constexpr char createWindowsSymbol[] = "glintfold_create_windows";

} // namespace glintfold
