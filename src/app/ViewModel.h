#pragma once

#include "AppModel.h"
#include "DisplayPickerModel.h"
#include "LibraryGrid.h"
#include "Preferences.h"
#include "PreviewModel.h"
#include "SettingsForm.h"
#include "ViewRules.h"

#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <optional>

namespace glintfold {

// What the library and mini views show and do, in the shapes QML binds to: every text,
// flag and list is computed here from the application model by the view rules, and every user action
// is one call here that becomes one model operation. The views only lay out and forward events, so
// everything they decide is tested without a window. Each area has its own change signal; the grid,
// the preview, the display picker and the settings window's fields are objects of their own.
class ViewModel final : public QObject {
    Q_OBJECT
    // --- header
    Q_PROPERTY(QString hotkeyText READ hotkeyText NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString captureHelp READ captureHelp NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString folderLabel READ folderLabel NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString folderHelp READ folderHelp NOTIFY headerChanged FINAL)
    Q_PROPERTY(QVariantList folderEntries READ folderEntries NOTIFY foldersChanged FINAL)
    Q_PROPERTY(bool regionMode READ regionMode NOTIFY headerChanged FINAL)
    Q_PROPERTY(bool showDisplayButton READ showDisplayButton NOTIFY headerChanged FINAL)
    Q_PROPERTY(bool showRegionButton READ showRegionButton NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString regionLabel READ regionLabel NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString displayLongText READ displayLongText NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString displayShortText READ displayShortText NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString displayHelp READ displayHelp NOTIFY headerChanged FINAL)
    Q_PROPERTY(double headerMargin READ headerMargin CONSTANT FINAL)
    Q_PROPERTY(double headerSpacing READ headerSpacing CONSTANT FINAL)
    Q_PROPERTY(QString exclusionExplanation READ exclusionExplanation CONSTANT FINAL)
    // --- permission banner
    Q_PROPERTY(bool hasPermission READ hasPermission NOTIFY bannerChanged FINAL)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY bannerChanged FINAL)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY bannerChanged FINAL)
    Q_PROPERTY(QString bannerButton READ bannerButton NOTIFY bannerChanged FINAL)
    // --- the captures shown: the library's count and order commands, the mini view's last tile
    Q_PROPERTY(glintfold::CaptureItemsModel* itemsModel READ itemsModel CONSTANT FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(bool canSort READ canSort NOTIFY countChanged FINAL)
    Q_PROPERTY(QString latestPath READ latestPath NOTIFY countChanged FINAL)
    // --- bottom bar
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY exportChanged FINAL)
    Q_PROPERTY(QString exportTitle READ exportTitle NOTIFY exportChanged FINAL)
    Q_PROPERTY(bool canExport READ canExport NOTIFY exportChanged FINAL)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY exportChanged FINAL)
    // --- search
    Q_PROPERTY(bool textModelsInstalled READ textModelsInstalled NOTIFY searchChanged FINAL)
    Q_PROPERTY(bool readsText READ readsText NOTIFY searchChanged FINAL)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged FINAL)
    Q_PROPERTY(bool isFiltered READ isFiltered NOTIFY searchChanged FINAL)
    Q_PROPERTY(QString searchStatus READ searchStatus NOTIFY searchChanged FINAL)
    // --- notice
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY noticeChanged FINAL)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged FINAL)
    Q_PROPERTY(bool noticeIsError READ noticeIsError NOTIFY noticeChanged FINAL)
    Q_PROPERTY(bool noticeHasFile READ noticeHasFile NOTIFY noticeChanged FINAL)
    // --- grid and drag
    Q_PROPERTY(glintfold::LibraryGrid* grid READ grid CONSTANT FINAL)
    Q_PROPERTY(bool ghostVisible READ ghostVisible NOTIFY dragChanged FINAL)
    Q_PROPERTY(QPointF ghostLocation READ ghostLocation NOTIFY dragChanged FINAL)
    Q_PROPERTY(QString ghostPath READ ghostPath NOTIFY dragChanged FINAL)
    // --- the preview, the header's display picker, the settings window's fields and the export options
    Q_PROPERTY(glintfold::PreviewModel* preview READ preview CONSTANT FINAL)
    Q_PROPERTY(glintfold::DisplayPickerModel* picker READ picker CONSTANT FINAL)
    Q_PROPERTY(glintfold::SettingsForm* settings READ settings CONSTANT FINAL)

public:
    static constexpr double dragThreshold = 6;

    ViewModel(AppModel& model, Preferences& preferences, QObject* parent = nullptr);

    [[nodiscard]] QString hotkeyText() const;
    [[nodiscard]] QString captureHelp() const;
    [[nodiscard]] int count() const { return int(m_model.shownItems().size()); }
    [[nodiscard]] QString folderLabel() const;
    [[nodiscard]] QString folderHelp() const;
    // {title, checked} per entry of the folder menu's check items: "기본 폴더", then every folder.
    [[nodiscard]] QVariantList folderEntries() const;
    [[nodiscard]] bool regionMode() const;
    [[nodiscard]] bool showDisplayButton() const;
    [[nodiscard]] bool showRegionButton() const;
    [[nodiscard]] QString regionLabel() const;
    [[nodiscard]] QString displayLongText() const;
    [[nodiscard]] QString displayShortText() const;
    [[nodiscard]] QString displayHelp() const;
    [[nodiscard]] bool hasPermission() const { return m_model.hasScreenPermission(); }
    [[nodiscard]] QString bannerTitle() const;
    [[nodiscard]] QString bannerText() const;
    [[nodiscard]] QString bannerButton() const;

    [[nodiscard]] LibraryGrid* grid() { return &m_grid; }
    // The captures shown, in order: what the grid lays out.
    [[nodiscard]] CaptureItemsModel* itemsModel() { return m_model.itemsModel(); }
    [[nodiscard]] int selectionCount() const { return int(m_model.selection().size()); }
    // Sorting, like dragging, rests while a search filters the library.
    [[nodiscard]] bool canSort() const { return m_model.items().size() >= 2 && !m_model.isFiltered(); }
    [[nodiscard]] QString exportTitle() const;
    [[nodiscard]] bool canExport() const { return !m_model.shownItems().isEmpty() && !m_model.isExporting(); }
    [[nodiscard]] bool isExporting() const { return m_model.isExporting(); }
    [[nodiscard]] bool textModelsInstalled() const { return m_model.textModelsInstalled(); }
    [[nodiscard]] bool readsText() const { return m_model.readsText(); }
    [[nodiscard]] QString searchText() const { return m_model.searchText(); }
    void setSearchText(const QString& text) { m_model.setSearchText(text); }
    [[nodiscard]] bool isFiltered() const { return m_model.isFiltered(); }
    [[nodiscard]] QString searchStatus() const;
    [[nodiscard]] bool noticeShown() const { return !m_model.notice().isNull(); }
    [[nodiscard]] QString noticeText() const { return m_model.notice().text; }
    [[nodiscard]] bool noticeIsError() const { return m_model.notice().isError; }
    [[nodiscard]] bool noticeHasFile() const { return !m_model.notice().revealPath.isEmpty(); }

    [[nodiscard]] bool ghostVisible() const;
    [[nodiscard]] QPointF ghostLocation() const { return m_dragLocation.value_or(QPointF()); }
    [[nodiscard]] QString ghostPath() const;

    [[nodiscard]] QString latestPath() const;
    [[nodiscard]] static QString exclusionExplanation() { return ViewRules::exclusionExplanation; }

    [[nodiscard]] PreviewModel* preview() { return &m_preview; }
    [[nodiscard]] DisplayPickerModel* picker() { return &m_picker; }
    [[nodiscard]] SettingsForm* settings() { return &m_settings; }

    // --- the grid
    // A click on a cell: Ctrl toggles, Shift extends (the in-window form of ⌘ and ⇧); the second click
    // of a double click opens the preview instead.
    Q_INVOKABLE void clickCell(const QString& id, int qtModifiers, int clickCount);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void revealCapture(const QString& id);
    // The context menu's commands: the right-clicked capture joins the command unless it is selected.
    Q_INVOKABLE void moveToFront(const QString& id) {
        selectForMenu(id);
        m_model.moveSelection(true);
    }
    Q_INVOKABLE void moveToBack(const QString& id) {
        selectForMenu(id);
        m_model.moveSelection(false);
    }
    Q_INVOKABLE void trash(const QString& id) {
        selectForMenu(id);
        m_model.trashSelected();
    }
    void selectForMenu(const QString& id);
    // A drag of `id` now at `location` (grid content coordinates): over another cell, and with the
    // pointer over the grid itself (not the bars or outside the window), it moves there at once.
    Q_INVOKABLE void dragMoved(const QString& id, QPointF location, bool overGrid);
    // The pointer is released: the order reached is kept and written once.
    Q_INVOKABLE void dragEnded();
    [[nodiscard]] Q_INVOKABLE static bool passedDragThreshold(QPointF from, QPointF to);

    // --- header, picker, banner, bars
    Q_INVOKABLE void captureNow() { m_model.captureNow(); }
    Q_INVOKABLE void setRegionMode(bool region);
    Q_INVOKABLE void beginRegionSelection() { m_model.beginRegionSelection(); }
    Q_INVOKABLE void chooseFolder(int entry);
    Q_INVOKABLE void promptNewFolder() { m_model.promptNewFolder(); }
    Q_INVOKABLE void openSaveDirectory() { m_model.openSaveDirectory(); }
    Q_INVOKABLE void chooseSaveDirectory() { m_model.chooseSaveDirectory(); }
    Q_INVOKABLE void bannerAction();
    Q_INVOKABLE int badgeVariant(double available, double longWidth, double shortWidth) const;
    // The header's fitting (ViewRules::headerFit): the badge's width, and what the display button
    // gives up (0 or less).
    [[nodiscard]] static double headerMargin() { return ViewRules::headerMargin; }
    [[nodiscard]] static double headerSpacing() { return ViewRules::headerSpacing; }
    // (The widths come as a QML array: a list of variants.)
    Q_INVOKABLE static double headerBadgeWidth(double width, const QVariantList& items, double badgeIdeal) {
        return ViewRules::headerFit(width, numbers(items), badgeIdeal).badgeWidth;
    }
    Q_INVOKABLE static double headerDisplayShrink(double width, const QVariantList& items, double badgeIdeal) {
        return ViewRules::headerFit(width, numbers(items), badgeIdeal).displayShrink;
    }
    Q_INVOKABLE void shiftSelection(int by) { m_model.shiftSelection(by); }
    Q_INVOKABLE void trashSelected() { m_model.trashSelected(); }
    Q_INVOKABLE void sortByName(bool descending) { m_model.sortByName(descending); }
    Q_INVOKABLE void reverseOrder() { m_model.reverseOrder(); }
    Q_INVOKABLE void exportPdf();
    Q_INVOKABLE void openNoticeFile();
    Q_INVOKABLE void revealNoticeFile();
    Q_INVOKABLE void dismissNotice() { m_model.setNotice({}); }

Q_SIGNALS:
    // One signal per area, so that a pointer move or a click re-evaluates only what it changes.
    void headerChanged();
    void bannerChanged();
    void countChanged();
    void exportChanged();
    void noticeChanged();
    void foldersChanged();
    void dragChanged();
    void startAtLoginChanged();
    void searchChanged();

private:
    [[nodiscard]] static QList<double> numbers(const QVariantList& values) {
        QList<double> out;
        out.reserve(values.size());
        for (const QVariant& v : values)
            out.append(v.toDouble());
        return out;
    }
    [[nodiscard]] const QStringList& itemIds() const;
    [[nodiscard]] const CaptureItem* item(const QString& id) const;

    AppModel& m_model;
    Preferences& m_preferences;

    LibraryGrid m_grid;
    PreviewModel m_preview;
    DisplayPickerModel m_picker;
    SettingsForm m_settings;
    std::optional<QPointF> m_dragLocation;
    bool m_filtered = false; // as last said: when a search starts or ends filtering
};

} // namespace glintfold
