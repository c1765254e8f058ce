#pragma once

#include "CaptureItemsModel.h"
#include "DesktopServices.h"
#include "NoticeBoard.h"
#include "SettingsController.h"
#include "ViewRules.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

namespace glintfold {

// The capture folder as the library shows it: its captures in their order, the selection, the
// preview, the subfolders, and the commands that select, reorder, trash and choose folders. The order
// is stored in the folder at every command that changes it (a drag stores it when it ends).
class LibraryController final : public QObject {
    Q_OBJECT

public:
    enum ClickModifier { NoModifier = 0, Ctrl = 1, Shift = 2 }; // Ctrl toggles, Shift extends
    Q_DECLARE_FLAGS(ClickModifiers, ClickModifier)

    LibraryController(SettingsController& settings, const DesktopServices& desktop, NoticeBoard& notices,
                      QObject* parent = nullptr);
    ~LibraryController() override;

    // Clears what an interrupted capture left, watches the folder and lists it.
    void start();
    // The capture folder changed: the selection goes, the new folder is watched and listed.
    void folderChanged();

    // --- state
    // The folder captures go to and the library lists.
    [[nodiscard]] QString saveDirectory() const { return m_settings.settings().captureDirectoryPath(); }
    [[nodiscard]] CaptureItemsModel* itemsModel() { return &m_itemsModel; }
    [[nodiscard]] const QList<CaptureItem>& items() const { return m_itemsModel.allItems(); }
    // What the library shows: every item, or those a filter keeps.
    [[nodiscard]] const QList<CaptureItem>& shownItems() const { return m_itemsModel.shownItems(); }
    [[nodiscard]] QStringList currentOrder() const;
    [[nodiscard]] const QStringList& folders() const { return m_folders; }
    // What keeps the capture folder from being shown (a file in its place, no right to read it);
    // empty when nothing does. Checked at every reload.
    [[nodiscard]] const ViewRules::ToastText& folderProblem() const { return m_folderProblem; }
    [[nodiscard]] const QSet<QString>& selection() const { return m_itemsModel.selection(); }
    void setSelection(const QSet<QString>& selection);
    // Where a Shift-click extends the selection from: the last capture clicked alone or toggled.
    [[nodiscard]] const std::optional<QString>& selectionAnchor() const { return m_selectionAnchor; }
    [[nodiscard]] const QString& previewID() const { return m_previewID; }
    void setPreviewID(const QString& id);
    [[nodiscard]] const QString& draggingID() const { return m_itemsModel.draggingID(); }
    void setDraggingID(const QString& id);
    // The selected items in library order, or every shown item when nothing is selected.
    [[nodiscard]] QList<CaptureItem> exportTargets() const;

    // Shows only these captures (all with none); the selection keeps only what is shown. While some
    // are hidden, drag, sort and the other reordering commands rest: the order of what is hidden would
    // change unseen.
    void setFilter(std::optional<QSet<QString>> ids);
    [[nodiscard]] bool isFiltered() const { return m_itemsModel.filter().has_value(); }

    // --- commands
    void reload();
    // A capture this program has just written: shown at once, at the end, without listing the folder;
    // the folder's watch telling of it lists nothing more.
    void added(const QString& path);
    static constexpr int reloadAfterMs = 40;
    // The folder's watch told of a change (see FolderWatching::OnChange).
    void watchTold(const std::optional<QStringList>& appeared);
    // Lists the folder soon: the changes of one moment (a capture's file, its folder's watch, a
    // program writing several files) come to one listing, not one each. Tests call reload().
    void scheduleReload();
    void selectFolder(const std::optional<QString>& name);
    void promptNewFolder();
    void createFolder(const QString& name);
    void chooseSaveDirectory();
    void openSaveDirectory();
    void click(const QString& id, ClickModifiers modifiers);
    void selectAll();
    void trashSelected();
    // Whether the last trash can be put back: files the desktop's Trash took (not the sandbox's
    // portal, which offers no way back), in the folder shown now.
    [[nodiscard]] bool canUndoTrash() const { return !m_lastTrash.isEmpty(); }
    // Puts the captures of the last trash back from the Trash, each at its place in the order,
    // never over a file that has taken its name since; says how it went.
    void undoTrash();
    // The capture's picture on the clipboard, as PNG: a PNG file's own bytes, a JPEG turned into PNG
    // off the main thread. Says how it went.
    void copyImage(const QString& id);
    void dragReposition(const QString& dragged, const QString& over);
    void persistOrder();
    void shiftSelection(int by);
    void moveSelection(bool toFront);
    void sortByName(bool descending);
    void reverseOrder();

Q_SIGNALS:
    void itemsChanged();
    void foldersChanged();
    void folderProblemChanged();
    void selectionChanged();
    void previewIDChanged();
    void draggingIDChanged();
    void undoChanged();

private:
    // A capture of the last trash: its file, and its place in the order then.
    struct TrashedCapture {
        TrashedFile file;
        qsizetype place = 0;
    };
    void setLastTrash(QList<TrashedCapture> trashed);

    void watchDirectory();
    void setItems(const QList<CaptureItem>& items);
    void keepSelectionShown();
    void applyOrder(const QStringList& order, bool persist);
    [[nodiscard]] bool reorderingRests() const { return isFiltered(); }

    SettingsController& m_settings;
    const DesktopServices& m_desktop;
    NoticeBoard& m_notices;
    std::unique_ptr<FolderWatch> m_watcher;
    QTimer m_reloadSoon;
    // While a listing waits: the names the folder's watch told of, or none when it must list anyway.
    std::optional<QSet<QString>> m_reloadFor;
    bool m_toldPolling = false; // the user heard that the folder is looked at, not watched
    QStringList m_unnamed;      // pictures left out for their names, as last told
    CaptureItemsModel m_itemsModel;
    QStringList m_folders;
    ViewRules::ToastText m_folderProblem;
    QString m_previewID;
    std::optional<QString> m_selectionAnchor;
    QList<TrashedCapture> m_lastTrash; // in the order's sequence
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LibraryController::ClickModifiers)

} // namespace glintfold
