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

// A capture's thumbnail, at most maxPixel on its larger side, decoded off the main thread; those on
// screen before those asked for ahead.
using ThumbnailSource = std::function<QFuture<QImage>(const QString& path, int maxPixel, bool onScreen)>;

// What the program hands the UI module when it loads it.
struct UiModuleArguments {
    AppModel* model;
    ViewModel* views; // what the views bind to
    ThumbnailSource thumbnails;
    Preferences* preferences;
    std::function<void()> libraryShown;
    std::function<void()> miniShown;
    // Windows with an alpha channel, which can show a clear frame: a capture on a tiling desktop
    // leaves them out that way, since unmapping them would re-lay out their neighbours.
    bool clearable = false;
};

// The module's one exported function.
using CreateWindows = WindowCoordinating* (*)(const UiModuleArguments*);
inline constexpr char createWindowsSymbol[] = "glintfold_create_windows";

} // namespace glintfold
