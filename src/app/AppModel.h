#pragma once

#include "CaptureController.h"
#include "ExportController.h"
#include "HotkeyController.h"
#include "LibraryController.h"
#include "NoticeBoard.h"
#include "PermissionController.h"
#include "SettingsController.h"
#include "TextController.h"
#include "ViewRules.h"

#include <QObject>

namespace glintfold {

// The program's one central object, the state every window and the tray menu show and every command
// they offer, as a facade over one controller per concern:
//   SettingsController   the settings and their storage
//   CaptureController    what F1 and F2 do, the displays and the region
//   HotkeyController     the two system-wide keys
//   LibraryController    the folder's captures, their order, the selection, the subfolders
//   TextController       the search by the captures' text, copying it out
//   ExportController     the PDF
//   PermissionController the screen-capture permission
//   NoticeBoard          the notice bar
// Here the controllers are wired to one another (what a change of settings sets off) and their
// signals become the model's. It lives on the main thread; captures, reading and export run
// elsewhere and come back to it.
class AppModel final : public QObject {
    Q_OBJECT

public:
    using ClickModifiers = LibraryController::ClickModifiers;
    using CaptureDone = CaptureController::CaptureDone;

    AppModel(SettingsStore& store, ScreenCapturing& capturer, const DesktopServices& desktop,
             QString appVersion, QObject* parent = nullptr);
    ~AppModel() override;

    // Wires and registers the hotkeys, watches the capture folder and loads the library. Once.
    void start();

    // --- settings
    [[nodiscard]] const AppSettings& settings() const { return m_settings.settings(); }
    void setSettings(const AppSettings& settings) { m_settings.setSettings(settings); }
    void edit(const std::function<void(AppSettings&)>& change) { m_settings.edit(change); }
    [[nodiscard]] const QString& settingsStoreError() const { return m_settings.storeError(); }

    // --- notices
    [[nodiscard]] const Notice& notice() const { return m_notices.notice(); }
    void setNotice(const Notice& notice) { m_notices.setNotice(notice); }
    void show(const Notice& notice) { m_notices.show(notice); }

    // --- captures
    void captureNow() { m_capture.captureNow(); }
    void captureToClipboard() { m_capture.captureToClipboard(); }
    bool captureNow(CaptureDone done) { return m_capture.captureNow(std::move(done)); }
    bool captureToClipboard(CaptureDone done) { return m_capture.captureToClipboard(std::move(done)); }
    void beginRegionSelection() { m_capture.beginRegionSelection(); }
    void useFullScreen(const std::optional<QString>& display) { m_capture.useFullScreen(display); }
    [[nodiscard]] const QList<DisplayInfo>& displays() const { return m_capture.displays(); }
    // See DisplaySource::tellsPointer.
    [[nodiscard]] bool tellsPointer() const { return m_desktop.displays.tellsPointer(); }
    void refreshDisplays() { m_capture.refreshDisplays(); }
    [[nodiscard]] std::optional<DisplayInfo> fullScreenDisplay() const {
        return m_capture.fullScreenDisplay();
    }
    void setFullScreenDisplaySelection(const std::optional<QString>& uuid) {
        m_capture.setFullScreenDisplaySelection(uuid);
    }
    [[nodiscard]] bool isFullScreenDisplayMissing() const { return m_capture.isFullScreenDisplayMissing(); }

    // --- hotkeys
    [[nodiscard]] HotkeyManager& hotkeys() { return m_hotkeys.capture(); }
    [[nodiscard]] HotkeyManager& clipboardHotkeys() { return m_hotkeys.clipboard(); }
    void registerHotkey();
    [[nodiscard]] bool hotkeyRegistered() const { return m_hotkeys.captureRegistered(); }
    [[nodiscard]] bool clipboardHotkeyRegistered() const { return m_hotkeys.clipboardRegistered(); }
    [[nodiscard]] std::optional<QString> hotkeyTrigger(std::uint32_t id) const {
        return m_hotkeys.trigger(id);
    }
    [[nodiscard]] bool canConfigureHotkeys() const { return m_hotkeys.canConfigure(); }
    void configureHotkeys() { m_hotkeys.configure(); }
    [[nodiscard]] QString hotkeysUnavailableHint() const { return m_hotkeys.unavailableHint(); }
    [[nodiscard]] QString hotkeyBindingLines() const { return m_hotkeys.bindingLines(); }

    // --- library
    [[nodiscard]] QString saveDirectory() const { return m_library.saveDirectory(); }
    [[nodiscard]] CaptureItemsModel* itemsModel() { return m_library.itemsModel(); }
    [[nodiscard]] const QList<CaptureItem>& items() const { return m_library.items(); }
    [[nodiscard]] const QList<CaptureItem>& shownItems() const { return m_library.shownItems(); }
    [[nodiscard]] const QStringList& folders() const { return m_library.folders(); }
    [[nodiscard]] const ViewRules::ToastText& folderProblem() const { return m_library.folderProblem(); }
    [[nodiscard]] const QSet<QString>& selection() const { return m_library.selection(); }
    void setSelection(const QSet<QString>& selection) { m_library.setSelection(selection); }
    [[nodiscard]] const std::optional<QString>& selectionAnchor() const {
        return m_library.selectionAnchor();
    }
    [[nodiscard]] const QString& previewID() const { return m_library.previewID(); }
    void setPreviewID(const QString& id) { m_library.setPreviewID(id); }
    [[nodiscard]] const QString& draggingID() const { return m_library.draggingID(); }
    void setDraggingID(const QString& id) { m_library.setDraggingID(id); }
    [[nodiscard]] QList<CaptureItem> exportTargets() const { return m_library.exportTargets(); }
    void reload() { m_library.reload(); }
    void selectFolder(const std::optional<QString>& name) { m_library.selectFolder(name); }
    void promptNewFolder() { m_library.promptNewFolder(); }
    void createFolder(const QString& name) { m_library.createFolder(name); }
    void chooseSaveDirectory() { m_library.chooseSaveDirectory(); }
    void openSaveDirectory() { m_library.openSaveDirectory(); }
    // A capture or an exported file, shown selected in the file manager or opened with its application.
    void revealFile(const QString& path) { m_desktop.files.revealFile(path); }
    // "Glintfold 정보".
    void showAbout() { m_desktop.dialogs.showAbout(ViewRules::aboutText(m_permission.appVersion())); }
    void openFile(const QString& path) { m_desktop.files.openFile(path); }
    void click(const QString& id, ClickModifiers modifiers) { m_library.click(id, modifiers); }
    void selectAll() { m_library.selectAll(); }
    void trashSelected() { m_library.trashSelected(); }
    [[nodiscard]] bool canUndoTrash() const { return m_library.canUndoTrash(); }
    void undoTrash() { m_library.undoTrash(); }
    void copyImage(const QString& id) { m_library.copyImage(id); }
    void dragReposition(const QString& dragged, const QString& over) {
        m_library.dragReposition(dragged, over);
    }
    void persistOrder() { m_library.persistOrder(); }
    void shiftSelection(int by) { m_library.shiftSelection(by); }
    void moveSelection(bool toFront) { m_library.moveSelection(toFront); }
    void sortByName(bool descending) { m_library.sortByName(descending); }
    void reverseOrder() { m_library.reverseOrder(); }

    // --- export
    void exportPdf() { m_export.exportPdf(); }
    [[nodiscard]] bool isExporting() const { return m_export.isExporting(); }
    [[nodiscard]] std::optional<ReadingProgress> exportReading() const { return m_export.reading(); }

    // --- text
    void setTextReading(TextReading reading) { m_text.setTextReading(std::move(reading)); }
    [[nodiscard]] bool readsText() const { return m_text.readsText(); }
    [[nodiscard]] bool textModelsInstalled() const { return m_text.reading().modelsInstalled; }
    [[nodiscard]] const QString& searchText() const { return m_text.searchText(); }
    void setSearchText(const QString& text) { m_text.setSearchText(text); }
    [[nodiscard]] bool isFiltered() const { return m_library.isFiltered(); }
    [[nodiscard]] std::optional<ReadingProgress> searchProgress() const { return m_text.searchProgress(); }
    [[nodiscard]] int searchUnread() const { return m_text.searchUnread(); }
    [[nodiscard]] std::pair<QSize, QList<QRect>> searchMatches(const QString& path) const {
        return m_text.searchMatches(path);
    }
    void copyRecognizedText(const QString& id) { m_text.copyRecognizedText(id); }
    void copyText(const QString& text) { m_text.copyText(text); }
    [[nodiscard]] std::optional<RecognizedPage> cachedText(const QString& path) const {
        return m_text.cachedText(path);
    }
    void readTextSoon(const QString& path, std::function<void()> done) {
        m_text.readSoon(path, std::move(done));
    }

    // --- permission
    [[nodiscard]] bool hasScreenPermission() const { return m_permission.isGranted(); }
    [[nodiscard]] bool permissionNeedsReset() const { return m_permission.needsReset(); }
    [[nodiscard]] ScreenPermission::Refusal permissionRefusal() const { return m_permission.refusal(); }
    [[nodiscard]] QString permissionPlace() const { return m_permission.place(); }
    void refreshPermission() { m_permission.refresh(); }
    void requestPermission() { m_permission.request(); }
    void clearRefusalAndAsk() { m_permission.clearRefusalAndAsk(); }
    // Where nothing listens for relaunchForPermission, the permission is asked for in this process.
    void resetPermissionAndRequestAgain();

Q_SIGNALS:
    // The fields the change touched; an assignment of the same settings names them all, so that a
    // view that showed what was typed shows again what is kept.
    void settingsChanged(glintfold::SettingsFields changed);
    void settingsStoreErrorChanged();
    void folderProblemChanged();
    void itemsChanged();
    void foldersChanged();
    void selectionChanged();
    void noticeChanged();
    void previewIDChanged();
    void draggingIDChanged();
    void undoChanged();
    void hasScreenPermissionChanged();
    void permissionNeedsResetChanged();
    void isExportingChanged();
    void hotkeyRegisteredChanged();
    void clipboardHotkeyRegisteredChanged();
    // What the desktop says about the keys it bound changed.
    void hotkeyTriggersChanged();
    void displaysChanged();
    // The search's words, its filter or its progress changed.
    void searchChanged();
    // The export's reading progressed.
    void exportProgressChanged();
    // A capture was stored or copied (the tray flashes).
    void captured();
    // A capture failed for want of the permission: the library shows how to grant it.
    void needsLibrary();
    // The region overlay is up (our windows step aside) or gone.
    void regionSelectionActiveChanged(bool active);
    // The permission record was reset: the program starts again to ask anew.
    void relaunchForPermission();

private:
    void settingsStored(const AppSettings& old);

    DesktopServices m_desktop;
    NoticeBoard m_notices;
    PermissionController m_permission;
    SettingsController m_settings;
    HotkeyController m_hotkeys;
    LibraryController m_library;
    TextController m_text;
    ExportController m_export;
    CaptureController m_capture;
};

// Emits `signal` of `receiver` when the settings change in one of these fields, and only then: each
// view area hears of the settings it shows.
template<typename Receiver>
void onSettings(AppModel& model, SettingsFields fields, Receiver* receiver, void (Receiver::*signal)()) {
    QObject::connect(&model, &AppModel::settingsChanged, receiver,
                     [receiver, signal, fields](SettingsFields changed) {
                         if (changed & fields)
                             Q_EMIT(receiver->*signal)();
                     });
}

} // namespace glintfold

Q_DECLARE_METATYPE(glintfold::CaptureItem)
