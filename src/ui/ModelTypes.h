#pragma once

#include "CaptureItemsModel.h"
#include "HotkeyRecorder.h"
#include "LibraryGrid.h"
#include "MainMenuActions.h"
#include "SettingsForm.h"
#include "ViewModel.h"
#include "WindowCoordinator.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// The model's types as the views see them: each view binds to a typed singleton ("Views",
// "Windows", "MenuCommands"), so that every property and call is checked against its class. The
// window coordinator hands each engine it makes its objects; the engine never owns them.
namespace glintfold::ModelTypes {

inline constexpr char viewsKey[] = "glintfoldViews";
inline constexpr char windowsKey[] = "glintfoldWindows";
inline constexpr char menuKey[] = "glintfoldMenuCommands";

// What an engine's views bind to; each may be null where a view does not use it (tests).
inline void provide(QQmlEngine& engine, ViewModel* views, WindowCoordinator* windows = nullptr,
                    MainMenuActions* menu = nullptr) {
    engine.setProperty(viewsKey, QVariant::fromValue<QObject*>(views));
    engine.setProperty(windowsKey, QVariant::fromValue<QObject*>(windows));
    engine.setProperty(menuKey, QVariant::fromValue<QObject*>(menu));
}

// The object of type T the engine was given under `key`; null (and a QML error) without one.
template<class T> T* engineObject(QQmlEngine* engine, const char* key) {
    auto* object = qobject_cast<T*>(engine ? engine->property(key).value<QObject*>() : nullptr);
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

struct Views {
    Q_GADGET
    QML_FOREIGN(glintfold::ViewModel)
    QML_NAMED_ELEMENT(Views)
    QML_SINGLETON

public:
    static ViewModel* create(QQmlEngine* engine, QJSEngine*) {
        return engineObject<ViewModel>(engine, viewsKey);
    }
};

struct Windows {
    Q_GADGET
    QML_FOREIGN(glintfold::WindowCoordinator)
    QML_NAMED_ELEMENT(Windows)
    QML_SINGLETON

public:
    static WindowCoordinator* create(QQmlEngine* engine, QJSEngine*) {
        return engineObject<WindowCoordinator>(engine, windowsKey);
    }
};

struct MenuCommands {
    Q_GADGET
    QML_FOREIGN(glintfold::MainMenuActions)
    QML_NAMED_ELEMENT(MenuCommands)
    QML_SINGLETON

public:
    static MainMenuActions* create(QQmlEngine* engine, QJSEngine*) {
        return engineObject<MainMenuActions>(engine, menuKey);
    }
};

// Reached through the singletons' properties only: nameless in QML.
struct Grid {
    Q_GADGET
    QML_FOREIGN(glintfold::LibraryGrid)
    QML_ANONYMOUS
};

// Named, so that a view holding one is checked against it; made by the settings form only.
struct Recorder {
    Q_GADGET
    QML_FOREIGN(glintfold::HotkeyRecorder)
    QML_NAMED_ELEMENT(HotkeyRecorder)
    QML_UNCREATABLE("the settings form makes the recorders")
};

struct Header {
    Q_GADGET
    QML_FOREIGN(glintfold::HeaderModel)
    QML_ANONYMOUS
};

struct Banner {
    Q_GADGET
    QML_FOREIGN(glintfold::BannerModel)
    QML_ANONYMOUS
};

struct Search {
    Q_GADGET
    QML_FOREIGN(glintfold::SearchModel)
    QML_ANONYMOUS
};

struct BottomBar {
    Q_GADGET
    QML_FOREIGN(glintfold::BottomBarModel)
    QML_ANONYMOUS
};

struct Notices {
    Q_GADGET
    QML_FOREIGN(glintfold::NoticeModel)
    QML_ANONYMOUS
};

struct Preview {
    Q_GADGET
    QML_FOREIGN(glintfold::PreviewModel)
    QML_ANONYMOUS
};

struct Picker {
    Q_GADGET
    QML_FOREIGN(glintfold::DisplayPickerModel)
    QML_ANONYMOUS
};

struct Settings {
    Q_GADGET
    QML_FOREIGN(glintfold::SettingsForm)
    QML_ANONYMOUS
};

struct Items {
    Q_GADGET
    QML_FOREIGN(glintfold::CaptureItemsModel)
    QML_ANONYMOUS
};

} // namespace glintfold::ModelTypes
