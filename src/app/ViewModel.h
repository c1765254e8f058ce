#pragma once

#include "AppModel.h"
#include "BannerModel.h"
#include "BottomBarModel.h"
#include "DisplayPickerModel.h"
#include "HeaderModel.h"
#include "LibraryGrid.h"
#include "NoticeModel.h"
#include "Preferences.h"
#include "PreviewModel.h"
#include "SearchModel.h"
#include "SettingsForm.h"

#include <QObject>
#include <QPointF>
#include <optional>

namespace glintfold {

// What the library, mini and settings views show and do, in the shapes QML binds to: one object per
// area of the windows, each computing its texts, flags and lists from the application model by the
// view rules, with a change signal of its own, so that a click or a pointer move re-evaluates only
// what it changes. Every user action is one call that becomes one model operation. The views only
// lay out and forward events, so everything they decide is tested without a window.
//
// This object holds the areas and, itself, the captures shown: the grid's clicks, context menu and
// drag, and the count and last capture of the library and the mini view.
class ViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(glintfold::HeaderModel* header READ header CONSTANT FINAL)
    Q_PROPERTY(glintfold::DisplayPickerModel* picker READ picker CONSTANT FINAL)
    Q_PROPERTY(glintfold::BannerModel* banner READ banner CONSTANT FINAL)
    Q_PROPERTY(glintfold::SearchModel* search READ search CONSTANT FINAL)
    Q_PROPERTY(glintfold::LibraryGrid* grid READ grid CONSTANT FINAL)
    Q_PROPERTY(glintfold::PreviewModel* preview READ preview CONSTANT FINAL)
    Q_PROPERTY(glintfold::BottomBarModel* bottomBar READ bottomBar CONSTANT FINAL)
    Q_PROPERTY(glintfold::NoticeModel* notice READ notice CONSTANT FINAL)
    Q_PROPERTY(glintfold::SettingsForm* settings READ settings CONSTANT FINAL)
    // --- the captures shown
    Q_PROPERTY(glintfold::CaptureItemsModel* itemsModel READ itemsModel CONSTANT FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    // Every capture of the folder, also those a search hides.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY countChanged FINAL)
    // The last capture in the library's order (the mini view's tile); "" for none.
    Q_PROPERTY(QString latestPath READ latestPath NOTIFY countChanged FINAL)
    // What keeps the capture folder from being shown, as a title and a line; both empty for nothing.
    Q_PROPERTY(QString folderProblemTitle READ folderProblemTitle NOTIFY folderProblemChanged FINAL)
    Q_PROPERTY(QString folderProblemDetail READ folderProblemDetail NOTIFY folderProblemChanged FINAL)
    // --- the drag
    Q_PROPERTY(bool ghostVisible READ ghostVisible NOTIFY dragChanged FINAL)
    Q_PROPERTY(QPointF ghostLocation READ ghostLocation NOTIFY dragChanged FINAL)
    Q_PROPERTY(QString ghostPath READ ghostPath NOTIFY dragChanged FINAL)
    // The capture the keyboard is on in the grid (its focus ring), and its place; -1 and empty before
    // the keyboard or a click has been there, or once it is gone.
    Q_PROPERTY(QString focusId READ focusId NOTIFY focusChanged FINAL)
    Q_PROPERTY(int focusIndex READ focusIndex NOTIFY focusChanged FINAL)

public:
    static constexpr double dragThreshold = 6;

    ViewModel(AppModel& model, Preferences& preferences, QObject* parent = nullptr);

    [[nodiscard]] QString folderProblemTitle() const { return m_model.folderProblem().title; }
    [[nodiscard]] QString folderProblemDetail() const { return m_model.folderProblem().subtitle; }
    [[nodiscard]] HeaderModel* header() { return &m_header; }
    [[nodiscard]] DisplayPickerModel* picker() { return &m_picker; }
    [[nodiscard]] BannerModel* banner() { return &m_banner; }
    [[nodiscard]] SearchModel* search() { return &m_search; }
    [[nodiscard]] LibraryGrid* grid() { return &m_grid; }
    [[nodiscard]] PreviewModel* preview() { return &m_preview; }
    [[nodiscard]] BottomBarModel* bottomBar() { return &m_bottomBar; }
    [[nodiscard]] NoticeModel* notice() { return &m_notice; }
    [[nodiscard]] SettingsForm* settings() { return &m_settings; }

    // The captures shown, in order: what the grid lays out.
    [[nodiscard]] CaptureItemsModel* itemsModel() { return m_model.itemsModel(); }
    [[nodiscard]] int count() const { return int(m_model.shownItems().size()); }
    [[nodiscard]] int totalCount() const { return int(m_model.items().size()); }
    [[nodiscard]] QString latestPath() const;

    [[nodiscard]] bool ghostVisible() const;
    [[nodiscard]] QPointF ghostLocation() const { return m_dragLocation.value_or(QPointF()); }
    [[nodiscard]] QString ghostPath() const;

    // A click on a cell: Ctrl toggles, Shift extends; the second click
    // of a double click opens the preview instead.
    Q_INVOKABLE void clickCell(const QString& id, int qtModifiers, int clickCount);
    // A key pressed on the grid, as in file managers: arrows, Home/End and PgUp/PgDn move the focus
    // and select what it lands on; with Shift they extend the selection from its anchor, with Ctrl
    // they move the focus alone. Space selects the focused capture (Ctrl+Space toggles it), Enter
    // previews it, Delete moves the selection to the trash. `pageRows`: the rows the view shows.
    // False for a key the grid leaves to others.
    Q_INVOKABLE bool gridKey(int key, int qtModifiers, int pageRows);
    // The keyboard comes to the grid: the focus ring goes to the first selected capture, or the first
    // one, unless it is on one already. Nothing is selected by that.
    Q_INVOKABLE void enterGrid();
    [[nodiscard]] Q_INVOKABLE static QString spokenName(const QString& path, int index, int count) {
        return ViewRules::spokenCaptureName(path, index, count);
    }
    [[nodiscard]] QString focusId() const;
    [[nodiscard]] int focusIndex() const;
    Q_INVOKABLE void clearSelection() { m_model.setSelection({}); }
    // Esc in the library: the selection goes first, then the search, so that the export covers the
    // whole folder again; false when there was neither (the key is someone else's then).
    Q_INVOKABLE bool escape();
    // The user closed the library window: a search left in its field does not outlive it (the next
    // opening, and its export, show the whole folder).
    void libraryClosed();
    Q_INVOKABLE void revealCapture(const QString& id);
    Q_INVOKABLE void copyImage(const QString& id) { m_model.copyImage(id); }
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

Q_SIGNALS:
    void countChanged();
    void dragChanged();
    void folderProblemChanged();
    void focusChanged();

private:
    void setFocus(const QString& id);
    // Where the keyboard starts: the first selected capture, or the first.
    [[nodiscard]] qsizetype startOfFocus() const;
    [[nodiscard]] const QStringList& itemIds() const { return m_model.itemsModel()->ids(); }

    AppModel& m_model;
    HeaderModel m_header;
    DisplayPickerModel m_picker;
    BannerModel m_banner;
    SearchModel m_search;
    LibraryGrid m_grid;
    PreviewModel m_preview;
    BottomBarModel m_bottomBar;
    NoticeModel m_notice;
    SettingsForm m_settings;
    std::optional<QPointF> m_dragLocation;
    QString m_focus;
    int m_focusIndex = -1; // as last told
};

} // namespace glintfold
