#pragma once

#include "AppSettings.h"
#include "CaptureItemsModel.h"
#include "CaptureLibrary.h"
#include "CaptureService.h"
#include "DesktopServices.h"
#include "DisplayInfo.h"
#include "HotkeyManager.h"
#include "Notice.h"
#include "SettingsStore.h"
#include "TextIndex.h"
#include "ViewRules.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(glintfold::AppSettings)

namespace glintfold {

// Reading the captures' text: where it is kept, how a recogniser is made, and whether the models are
// installed at all.
struct TextReading {
    TextIndex index{TextIndex::defaultFolder()};
    MakeRecognizer makeRecognizer;
    bool modelsInstalled = false;
};

// Work under way on other threads, counted there and shown here: files done, of the total.
using Progress = ReadingProgress;

// The program's one central object: the state every window and the tray menu show, and every command
// they offer. It lives on the main thread; captures and PDF export run elsewhere and come back to it.
// Every assignment of a property notifies, even of an equal value; reload, refreshDisplays and
// refreshPermission compare first and assign only real changes.
class AppModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(glintfold::AppSettings settings READ settings WRITE setSettings NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QList<glintfold::CaptureItem> items READ items NOTIFY itemsChanged FINAL)
    Q_PROPERTY(QStringList folders READ folders NOTIFY foldersChanged FINAL)
    Q_PROPERTY(QSet<QString> selection READ selection WRITE setSelection NOTIFY selectionChanged FINAL)
    Q_PROPERTY(glintfold::Notice notice READ notice WRITE setNotice NOTIFY noticeChanged FINAL)
    Q_PROPERTY(QString previewID READ previewID WRITE setPreviewID NOTIFY previewIDChanged FINAL)
    Q_PROPERTY(QString draggingID READ draggingID WRITE setDraggingID NOTIFY draggingIDChanged FINAL)
    Q_PROPERTY(bool hasScreenPermission READ hasScreenPermission NOTIFY hasScreenPermissionChanged FINAL)
    Q_PROPERTY(bool permissionNeedsReset READ permissionNeedsReset NOTIFY permissionNeedsResetChanged FINAL)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY isExportingChanged FINAL)
    Q_PROPERTY(bool hotkeyRegistered READ hotkeyRegistered NOTIFY hotkeyRegisteredChanged FINAL)
    Q_PROPERTY(bool clipboardHotkeyRegistered READ clipboardHotkeyRegistered NOTIFY
                   clipboardHotkeyRegisteredChanged FINAL)
    Q_PROPERTY(QList<glintfold::DisplayInfo> displays READ displays NOTIFY displaysChanged FINAL)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged FINAL)

public:
    // Preferences keys of the permission bookkeeping, beside the settings.
    static inline const QString didLaunchBeforeKey = QStringLiteral("didLaunchBefore");
    static inline const QString lastLaunchedVersionKey = QStringLiteral("lastLaunchedVersion");
    static inline const QString permissionGrantedVersionKey = QStringLiteral("permissionGrantedVersion");
    static inline const QString permissionResetPendingKey = QStringLiteral("permissionResetPending");
    static constexpr std::chrono::milliseconds noticeLifetime{6000};

    AppModel(SettingsStore& store, ScreenCapturing& capturer, const DesktopServices& desktop,
             QString appVersion, QObject* parent = nullptr);
    ~AppModel() override;

    // Wires and registers the hotkeys, watches the capture folder and loads the library. Once.
    Q_INVOKABLE void start();

    // --- state
    [[nodiscard]] const AppSettings& settings() const { return m_settings; }
    void setSettings(const AppSettings& settings);
    // Changes the settings in place: stored and applied at once, as setSettings does.
    void edit(const std::function<void(AppSettings&)>& change);
    // Why the last change of settings could not be stored (and was undone); empty once a change is.
    [[nodiscard]] const QString& settingsStoreError() const { return m_settingsStoreError; }
    // What keeps the capture folder from being shown (a file in its place, no right to read it);
    // empty when nothing does. Checked at every reload.
    [[nodiscard]] const ViewRules::ToastText& folderProblem() const { return m_folderProblem; }
    [[nodiscard]] const QList<CaptureItem>& items() const { return m_itemsModel.allItems(); }
    [[nodiscard]] const QStringList& folders() const { return m_folders; }
    [[nodiscard]] const QSet<QString>& selection() const { return m_itemsModel.selection(); }
    void setSelection(const QSet<QString>& selection);
    [[nodiscard]] const Notice& notice() const { return m_notice; }
    void setNotice(const Notice& notice);
    [[nodiscard]] const QString& previewID() const { return m_previewID; }
    void setPreviewID(const QString& id);
    [[nodiscard]] const QString& draggingID() const { return m_itemsModel.draggingID(); }
    void setDraggingID(const QString& id);
    [[nodiscard]] bool hasScreenPermission() const { return m_hasScreenPermission; }
    [[nodiscard]] bool permissionNeedsReset() const { return m_permissionNeedsReset; }
    // Why the permission is missing, where the desktop tells (changes with hasScreenPermissionChanged).
    [[nodiscard]] ScreenPermission::Refusal permissionRefusal() const { return m_permissionRefusal; }
    [[nodiscard]] bool isExporting() const { return m_isExporting; }
    [[nodiscard]] bool hotkeyRegistered() const { return m_hotkeyRegistered; }
    [[nodiscard]] bool clipboardHotkeyRegistered() const { return m_clipboardHotkeyRegistered; }
    [[nodiscard]] const QList<DisplayInfo>& displays() const { return m_displays; }
    [[nodiscard]] CaptureItemsModel* itemsModel() { return &m_itemsModel; }
    [[nodiscard]] HotkeyManager& hotkeys() { return m_hotkeys; }
    // What the library shows: every item, or those the search found.
    [[nodiscard]] const QList<CaptureItem>& shownItems() const { return m_itemsModel.shownItems(); }
    [[nodiscard]] HotkeyManager& clipboardHotkeys() { return m_clipboardHotkeys; }

    // --- derived
    // The folder captures go to and the library lists.
    [[nodiscard]] QString saveDirectory() const { return m_settings.captureDirectoryPath(); }
    [[nodiscard]] std::optional<DisplayInfo> fullScreenDisplay() const;
    void setFullScreenDisplaySelection(const std::optional<QString>& uuid);
    [[nodiscard]] bool isFullScreenDisplayMissing() const;
    // The selected items in library order, or every shown item when nothing is selected.
    [[nodiscard]] QList<CaptureItem> exportTargets() const;

    // --- capture commands
    Q_INVOKABLE void captureNow() { captureNow({}); }
    Q_INVOKABLE void captureToClipboard() { captureToClipboard({}); }
    // The same, telling the caller how it ended: the new file's path (empty for the clipboard) or the
    // error. False, and no call, when the capture gate stopped it (the region overlay is up or opened).
    using CaptureDone = std::function<void(const Result<QString, CaptureError>&)>;
    bool captureNow(CaptureDone done);
    bool captureToClipboard(CaptureDone done);
    void useFullScreen(const std::optional<QString>& display);
    Q_INVOKABLE void beginRegionSelection();
    Q_INVOKABLE void registerHotkey();
    void show(const Notice& notice);

    // --- library commands
    Q_INVOKABLE void reload();
    Q_INVOKABLE void refreshDisplays();
    void selectFolder(const std::optional<QString>& name);
    Q_INVOKABLE void promptNewFolder();
    void createFolder(const QString& name);
    Q_INVOKABLE void chooseSaveDirectory();
    Q_INVOKABLE void openSaveDirectory();
    // A capture or an exported file, shown selected in the file manager or opened with its application.
    void revealFile(const QString& path) { m_desktop.files.revealFile(path); }
    void openFile(const QString& path) { m_desktop.files.openFile(path); }
    enum ClickModifier { NoModifier = 0, Ctrl = 1, Shift = 2 }; // Ctrl toggles, Shift extends
    Q_DECLARE_FLAGS(ClickModifiers, ClickModifier)
    void click(const QString& id, ClickModifiers modifiers);
    // Where a Shift-click extends the selection from: the last capture clicked alone or toggled.
    [[nodiscard]] const std::optional<QString>& selectionAnchor() const { return m_selectionAnchor; }
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void trashSelected();
    Q_INVOKABLE void dragReposition(const QString& dragged, const QString& over);
    Q_INVOKABLE void persistOrder();
    Q_INVOKABLE void shiftSelection(int by);
    Q_INVOKABLE void moveSelection(bool toFront);
    Q_INVOKABLE void sortByName(bool descending);
    Q_INVOKABLE void reverseOrder();
    Q_INVOKABLE void exportPdf();
    // The shown capture's recognised text, line by line, onto the clipboard; read first where it
    // has not been. The notice says how it went.
    Q_INVOKABLE void copyRecognizedText(const QString& id);

    // --- text
    // Set by the application before start().
    void setTextReading(TextReading reading);
    // Whether the captures' text is read: the models are installed and the user has not turned it off.
    [[nodiscard]] bool readsText() const { return m_text.modelsInstalled && m_settings.textRecognition; }
    [[nodiscard]] bool textModelsInstalled() const { return m_text.modelsInstalled; }
    // The search of the library: its words; the library shows only the captures whose text holds
    // them all, and drag, sort and the other reordering commands rest meanwhile (the order of what is
    // hidden would change unseen).
    [[nodiscard]] const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    [[nodiscard]] bool isFiltered() const { return m_itemsModel.filter().has_value(); }
    // While the search reads captures not read before: how far it is.
    [[nodiscard]] std::optional<Progress> searchProgress() const;
    // Captures whose text could not be read by the last search.
    [[nodiscard]] int searchUnread() const { return m_searchUnread; }
    // The boxes (image pixels) of a capture's words that the search matches, with the image's size.
    [[nodiscard]] std::pair<QSize, QList<QRect>> searchMatches(const QString& path) const;
    // While an export reads the text of its pages first: how far it is.
    [[nodiscard]] std::optional<Progress> exportReading() const;

    // --- hotkeys the desktop binds (Wayland)
    // The desktop's description of the key it gave the capture (1) or clipboard (2) hotkey.
    [[nodiscard]] std::optional<QString> hotkeyTrigger(std::uint32_t id) const {
        return m_desktop.hotkeys.triggerDescription(id);
    }
    [[nodiscard]] bool canConfigureHotkeys() const { return m_desktop.hotkeys.canConfigure(); }
    Q_INVOKABLE void configureHotkeys() { m_desktop.hotkeys.configure(); }
    [[nodiscard]] QString hotkeysUnavailableHint() const { return m_desktop.hotkeys.unavailableHint(); }
    [[nodiscard]] QString hotkeyBindingLines() const { return m_desktop.hotkeys.bindingLines(); }

    // --- permission
    // Where the user grants the permission on this desktop, in Korean.
    [[nodiscard]] QString permissionPlace() const { return m_desktop.permission.settingsPlace(); }
    Q_INVOKABLE void refreshPermission();
    Q_INVOKABLE void requestPermission();
    Q_INVOKABLE void resetPermissionAndRequestAgain();
    // Erases a refusal the desktop keeps on record, so that asking shows the desktop's question again.
    Q_INVOKABLE void clearRefusalAndAsk();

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
    // The permission record was reset: the program starts again to ask anew. Without a receiver
    // the permission is asked for in this process.
    void relaunchForPermission();

private:
    // Shows only these captures (all with none); the selection keeps only what is shown.
    void setFilter(std::optional<QSet<QString>> ids);
    void keepSelectionShown();
    void runSearch();
    [[nodiscard]] bool reorderingRests() const { return isFiltered(); }
    void settingsDidChange(const AppSettings& old);
    void watchDirectory();
    [[nodiscard]] bool passesCaptureGate();
    void captureFailed(const CaptureError& error);
    [[nodiscard]] bool copyImageFile(const QString& path);
    void applyOrder(const QStringList& order, bool persist);
    [[nodiscard]] QStringList currentOrder() const;
    void setItems(const QList<CaptureItem>& items);
    void setFolders(const QStringList& folders);
    void setHasScreenPermission(bool value);
    void setPermissionNeedsReset(bool value);
    void setExporting(bool value);
    void setDisplays(const QList<DisplayInfo>& displays);
    void runLaunchBookkeeping();
    void markPermissionGranted();

    SettingsStore& m_store;
    DesktopServices m_desktop;
    QString m_appVersion;
    CaptureService m_service;
    HotkeyManager m_clipboardHotkeys;
    HotkeyManager m_hotkeys;
    std::unique_ptr<FolderWatch> m_watcher;
    CaptureItemsModel m_itemsModel;

    AppSettings m_settings;
    QString m_settingsStoreError;
    ViewRules::ToastText m_folderProblem;
    QStringList m_folders;
    Notice m_notice;
    QString m_previewID;
    bool m_hasScreenPermission = false;
    bool m_permissionNeedsReset = false;
    ScreenPermission::Refusal m_permissionRefusal = ScreenPermission::Refusal::none;
    bool m_isExporting = false;
    bool m_hotkeyRegistered = true;
    bool m_clipboardHotkeyRegistered = true;
    QList<DisplayInfo> m_displays;
    std::optional<QString> m_selectionAnchor;

    TextReading m_text;
    QString m_searchText;
    bool m_searchRunning = false;
    bool m_searchAgain = false; // the words or the items changed while a search ran
    int m_searchUnread = 0;
    // Counted by the worker threads, shown from here by m_progressTimer.
    std::shared_ptr<std::atomic<double>> m_searchDone;
    int m_searchTotal = 0;
    std::shared_ptr<std::atomic<double>> m_exportDone;
    int m_exportTotal = 0;
    QTimer m_progressTimer;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppModel::ClickModifiers)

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
