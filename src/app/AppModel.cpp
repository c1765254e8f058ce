/*
 * Builds the application's controllers, wires them together and presents their signals as its own,
 * so that a view needs to listen to one object. Construction hands each controller the settings,
 * notices or library it works with, then connects signals; start() afterwards installs the hotkey
 * handlers, registers the hotkeys and starts the library. From then on hotkey presses lead to the
 * capture controller, changes in the library may repeat a search, and a stored change of settings
 * is compared with the old values to decide which controllers must react.
 */
#include "AppModel.h"

#include <QMetaMethod>
#include <QPointer>

namespace glintfold {

// Later controllers take earlier ones as arguments, and C++ initialises members in the order the
// class declares them, whatever this list says: the declarations must keep the same order. Signals
// emitted while the controllers are being constructed are not forwarded, since the connections are
// made only in the body.
AppModel::AppModel(SettingsStore& store, ScreenCapturing& capturer, const DesktopServices& desktop,
                   QString appVersion, QObject* parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_notices(m_desktop.clock)
    , m_permission(store.defaults(), m_desktop.permission, std::move(appVersion), m_notices)
    , m_settings(store, m_notices) // loaded after the launch is recorded: nothing is saved or registered yet
    , m_hotkeys(m_desktop.hotkeys)
    , m_library(m_settings, m_desktop, m_notices)
    , m_text(m_settings, m_library, m_desktop, m_notices)
    , m_export(m_settings, m_library, m_text, m_desktop, m_notices)
    , m_capture(m_settings, m_library, m_permission, capturer, m_desktop) {
    // The controllers' signals are the model's, forwarded before any reaction below runs, so that a
    // view hears of a change before what it sets off.
    connect(&m_settings, &SettingsController::changed, this, &AppModel::settingsChanged);
    connect(&m_settings, &SettingsController::storeErrorChanged, this, &AppModel::settingsStoreErrorChanged);
    connect(&m_notices, &NoticeBoard::changed, this, &AppModel::noticeChanged);
    connect(&m_permission, &PermissionController::grantedChanged, this,
            &AppModel::hasScreenPermissionChanged);
    connect(&m_permission, &PermissionController::needsResetChanged, this,
            &AppModel::permissionNeedsResetChanged);
    connect(&m_permission, &PermissionController::relaunch, this, &AppModel::relaunchForPermission);
    connect(&m_hotkeys, &HotkeyController::captureRegisteredChanged, this,
            &AppModel::hotkeyRegisteredChanged);
    connect(&m_hotkeys, &HotkeyController::clipboardRegisteredChanged, this,
            &AppModel::clipboardHotkeyRegisteredChanged);
    connect(&m_hotkeys, &HotkeyController::triggersChanged, this, &AppModel::hotkeyTriggersChanged);
    connect(&m_library, &LibraryController::itemsChanged, this, &AppModel::itemsChanged);
    connect(&m_library, &LibraryController::foldersChanged, this, &AppModel::foldersChanged);
    connect(&m_library, &LibraryController::folderProblemChanged, this, &AppModel::folderProblemChanged);
    connect(&m_library, &LibraryController::selectionChanged, this, &AppModel::selectionChanged);
    connect(&m_library, &LibraryController::previewIDChanged, this, &AppModel::previewIDChanged);
    connect(&m_library, &LibraryController::draggingIDChanged, this, &AppModel::draggingIDChanged);
    connect(&m_library, &LibraryController::undoChanged, this, &AppModel::undoChanged);
    connect(&m_text, &TextController::searchChanged, this, &AppModel::searchChanged);
    connect(&m_export, &ExportController::isExportingChanged, this, &AppModel::isExportingChanged);
    connect(&m_export, &ExportController::progressChanged, this, &AppModel::exportProgressChanged);
    connect(&m_capture, &CaptureController::captured, this, &AppModel::captured);
    connect(&m_capture, &CaptureController::needsLibrary, this, &AppModel::needsLibrary);
    connect(&m_capture, &CaptureController::regionSelectionActiveChanged, this,
            &AppModel::regionSelectionActiveChanged);
    connect(&m_capture, &CaptureController::displaysChanged, this, &AppModel::displaysChanged);

    // New or removed captures: a search looks again (cached text makes that quick).
    connect(&m_library, &LibraryController::itemsChanged, this, [this] {
        // Qt calls the slots of one signal in the order they were connected, so views have already
        // had itemsChanged when this search starts. Without a filter there is no result to renew.
        if (m_library.isFiltered())
            m_text.search();
    });
    connect(&m_settings, &SettingsController::stored, this, &AppModel::settingsStored);
}

AppModel::~AppModel() = default;

// The handlers are set before the hotkeys are registered, so a press that arrives at once finds
// them in place.
void AppModel::start() {
    const QPointer<AppModel> self(this);
    // Becomes null when the model is destroyed, which turns a late key press into nothing instead
    // of a call on a dead object.
    m_hotkeys.onPress(
        [self] {
            if (self)
                self->m_capture.captureNow();
        },
        [self] {
            if (self)
                self->m_capture.captureToClipboard();
        });
    registerHotkey();
    m_library.start();
}

void AppModel::registerHotkey() {
    // Passes both hotkeys each time, even when only one of them changed.
    m_hotkeys.registerHotkeys(settings().hotkey, settings().clipboardHotkey);
}

// What a stored change of settings sets off in the other areas.
void AppModel::settingsStored(const AppSettings& old) {
    // These are the values already in force, which registerHotkey() also reads; `old` serves only
    // for comparison.
    const AppSettings& now = settings();
    if (now.hotkey != old.hotkey || now.clipboardHotkey != old.clipboardHotkey)
        registerHotkey();
    if (now.textRecognition != old.textRecognition)
        m_text.readingChanged();
    if (now.captureDirectoryPath() != old.captureDirectoryPath())
        m_library.folderChanged();
    // Asks for a region only on entering region mode with none stored: going from another mode to
    // region with no region starts a selection, while staying in region mode or having a region
    // does not.
    if (now.mode == CaptureMode::region && old.mode != CaptureMode::region && !now.region) {
        // After the work under way: the change may be one of several the caller makes.
        const QPointer<AppModel> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->m_capture.beginRegionSelection();
            },
            Qt::QueuedConnection);
    }
}

void AppModel::resetPermissionAndRequestAgain() {
    // Tells the permission controller whether anyone listens for the relaunch signal forwarded in
    // the constructor. QObject lets only the object itself ask this, so the answer is passed in.
    m_permission.resetAndRequestAgain(
        isSignalConnected(QMetaMethod::fromSignal(&AppModel::relaunchForPermission)));
}

} // namespace glintfold
