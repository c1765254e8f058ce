// The entry point of the loadable UI module: the program loads it (and with it Qt Quick) only when it
// first needs a window, so the program idling in the tray stays small.
#include "UiModule.h"

#include "WindowCoordinator.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Glintfold_UiPlugin)

extern "C" Q_DECL_EXPORT glintfold::WindowCoordinating*
glintfold_create_windows(const glintfold::UiModuleArguments* arguments) {
    return new glintfold::WindowCoordinator({arguments->model, arguments->views, arguments->thumbnails,
                                             arguments->libraryShown, arguments->miniShown,
                                             arguments->clearable},
                                            *arguments->preferences);
}
