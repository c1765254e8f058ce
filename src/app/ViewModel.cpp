/*
 * Turns the clicks, keys and drags of the capture grid into calls on the application model, and
 * signals the views when what they show has changed. The model keeps the selection, its anchor and
 * the id being dragged; kept here are the focused capture's id, its last announced place and the
 * pointer's position during a drag. The focus is an id looked up in the shown ids at each use, so
 * it follows its capture when the order changes. A drag is a run of dragMoved calls, which reorder
 * at once, closed by dragEnded, which has the order persisted.
 */
#include "ViewModel.h"

#include "ThumbnailCache.h"
#include "ViewRules.h"

#include <QLineF>
#include <algorithm>

namespace glintfold {

ViewModel::ViewModel(AppModel& model, Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_header(model)
    , m_picker(model)
    , m_banner(model)
    , m_search(model)
    , m_grid(preferences)
    , m_preview(model)
    , m_bottomBar(model)
    , m_notice(model)
    , m_settings(model) {
    connect(model.itemsModel(), &CaptureItemsModel::listChanged, this, &ViewModel::countChanged);
    // The ghost depends on the list as well as on the drag: it shows only while the dragged id is
    // among the shown ids, and its path is looked up there.
    connect(model.itemsModel(), &CaptureItemsModel::listChanged, this, &ViewModel::dragChanged);
    connect(&model, &AppModel::draggingIDChanged, this, &ViewModel::dragChanged);
    connect(&model, &AppModel::folderProblemChanged, this, &ViewModel::folderProblemChanged);
    // A search or a move shifts the focused capture's place, a trash may take it away.
    connect(model.itemsModel(), &CaptureItemsModel::listChanged, this, [this] {
        if (std::exchange(m_focusIndex, focusIndex()) != m_focusIndex)
            Q_EMIT focusChanged();
    });
}

// Taken from all the items, not the shown ones, so a search does not change it.
QString ViewModel::latestPath() const {
    return m_model.items().isEmpty() ? QString() : m_model.items().last().path;
}

void ViewModel::clickCell(const QString& id, int qtModifiers, int clickCount) {
    setFocus(id);
    // A double click returns before the modifiers are read, so it leaves the selection as it is.
    if (clickCount >= 2) {
        m_model.setPreviewID(id);
        return;
    }
    LibraryController::ClickModifiers modifiers;
    if (qtModifiers & Qt::ControlModifier)
        modifiers |= LibraryController::Ctrl;
    if (qtModifiers & Qt::ShiftModifier)
        modifiers |= LibraryController::Shift;
    m_model.click(id, modifiers);
}

// m_focus is not cleared when its capture leaves the list: the id reads as empty while the capture
// is hidden and comes back with it.
QString ViewModel::focusId() const {
    return itemIds().contains(m_focus) ? m_focus : QString();
}

int ViewModel::focusIndex() const {
    return int(itemIds().indexOf(m_focus));
}

void ViewModel::setFocus(const QString& id) {
    if (id == m_focus)
        return;
    m_focus = id;
    // Stored before the signal, so that the handler of later list changes compares with the place
    // announced here.
    m_focusIndex = focusIndex();
    Q_EMIT focusChanged();
}

// Goes by the grid's order, as the selection is an unordered set. The result is 0 for an empty
// list too, so callers check for that before they index with it.
qsizetype ViewModel::startOfFocus() const {
    const QStringList& ids = itemIds();
    const QSet<QString>& selected = m_model.selection();
    const auto first = std::ranges::find_if(ids, [&](const QString& id) { return selected.contains(id); });
    return first == ids.end() ? 0 : first - ids.begin();
}

void ViewModel::enterGrid() {
    if (!itemIds().isEmpty() && focusIndex() < 0)
        setFocus(itemIds()[startOfFocus()]);
}

bool ViewModel::escape() {
    if (!m_model.selection().isEmpty()) {
        m_model.setSelection({});
        return true;
    }
    if (!m_model.searchText().isEmpty()) {
        m_model.setSearchText({});
        return true;
    }
    return false;
}

void ViewModel::libraryClosed() {
    if (!m_model.searchText().isEmpty())
        m_model.setSearchText({});
    // The thumbnails are drawn again when the window opens again; until then the tray holds none.
    ThumbnailCache::shared().clear();
}

bool ViewModel::gridKey(int key, int qtModifiers, int pageRows) {
    using ViewRules::GridMove;
    const QStringList& ids = itemIds();
    // Everything below indexes into ids and counts on at least one entry.
    if (ids.isEmpty())
        return false;
    const bool ctrl = qtModifiers & Qt::ControlModifier;
    const bool shift = qtModifiers & Qt::ShiftModifier;
    static constexpr std::pair<int, GridMove> moves[] = {
        {Qt::Key_Left, GridMove::left},     {Qt::Key_Right, GridMove::right},
        {Qt::Key_Up, GridMove::up},         {Qt::Key_Down, GridMove::down},
        {Qt::Key_Home, GridMove::home},     {Qt::Key_End, GridMove::end},
        {Qt::Key_PageUp, GridMove::pageUp}, {Qt::Key_PageDown, GridMove::pageDown},
    };
    // Stays empty for a key outside the table, which is how the steps below tell a move from
    // Space, Enter and Delete.
    std::optional<GridMove> move;
    if (const auto* found = std::ranges::find(moves, key, &std::pair<int, GridMove>::first);
        found != std::end(moves))
        move = found->second;
    qsizetype at = ids.indexOf(m_focus);
    if (at < 0) {
        // The keyboard's first arrow takes the capture where it starts, as it stands.
        at = startOfFocus();
        // Only the four arrows stop at the starting capture. Home, End, the page keys, Space and
        // Enter carry on below as if the focus had already been there.
        const bool arrow = move && *move != GridMove::home && *move != GridMove::end &&
                           *move != GridMove::pageUp && *move != GridMove::pageDown;
        if (arrow) {
            setFocus(ids[at]);
            if (!ctrl && !m_model.selection().contains(ids[at]))
                m_model.click(ids[at], {});
            return true;
        }
    }
    const QString& focused = ids[at];
    if (move) {
        const QString& to = ids[ViewRules::gridFocusAfter(*move, at, ids.size(), m_grid.columns(), pageRows)];
        // Shift is tested before Ctrl, so Ctrl+Shift extends the selection too. Without an anchor
        // the focused capture is clicked first, to give the range its start.
        if (shift) {
            if (!m_model.selectionAnchor())
                m_model.click(focused, {});
            m_model.click(to, LibraryController::Shift);
        } else if (!ctrl) {
            m_model.click(to, {});
        }
        setFocus(to);
        return true;
    }
    switch (key) {
    case Qt::Key_Space:
        setFocus(focused);
        m_model.click(focused, ctrl ? LibraryController::ClickModifiers(LibraryController::Ctrl)
                                    : LibraryController::ClickModifiers());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        setFocus(focused);
        m_model.setPreviewID(focused);
        return true;
    case Qt::Key_Delete: {
        // The keyboard goes on from the capture that takes the trashed ones' place (the next one
        // kept, else the one before), not from the start of the grid.
        const QSet<QString>& going = m_model.selection();
        // Must be found before trashSelected, since ids and going are references to the model's
        // own state. With a, b, c, d shown, the focus on b and b and c selected, the first loop
        // takes d; with d selected as well, the second loop takes a. If all are selected, next
        // stays null and the focus is not set.
        QString next;
        for (qsizetype i = at; i < ids.size() && next.isNull(); ++i)
            if (!going.contains(ids[i]))
                next = ids[i];
        for (qsizetype i = at; i >= 0 && next.isNull(); --i)
            if (!going.contains(ids[i]))
                next = ids[i];
        m_model.trashSelected();
        if (!next.isNull())
            setFocus(next);
        return true;
    }
    default:
        return false;
    }
}

void ViewModel::revealCapture(const QString& id) {
    if (const CaptureItem* i = m_model.itemsModel()->shownItem(id))
        m_model.revealFile(i->path);
}

// Replaces the selection instead of adding to it: the menu's commands act on the whole selection,
// so a right click outside it narrows them to that one capture.
void ViewModel::selectForMenu(const QString& id) {
    if (!m_model.selection().contains(id))
        m_model.setSelection({id});
}

bool ViewModel::passedDragThreshold(QPointF from, QPointF to) {
    return QLineF(from, to).length() >= dragThreshold;
}

void ViewModel::dragMoved(const QString& id, QPointF location, bool overGrid) {
    if (m_model.draggingID().isEmpty())
        m_model.setDraggingID(id);
    m_dragLocation = location;
    const QStringList& ids = itemIds();
    // Off the grid there is no target, and the dragged capture's own cell is skipped, so resting
    // on it does not reorder again and again.
    if (const auto over = overGrid ? m_grid.indexAt(location, ids.size()) : std::nullopt;
        over && ids[*over] != id)
        m_model.dragReposition(id, ids[*over]);
    Q_EMIT dragChanged();
}

// Without a drag under way, only the location is dropped and no order is written.
void ViewModel::dragEnded() {
    m_dragLocation.reset();
    if (!m_model.draggingID().isEmpty()) {
        m_model.setDraggingID({});
        m_model.persistOrder();
    }
    Q_EMIT dragChanged();
}

bool ViewModel::ghostVisible() const {
    return ViewRules::ghostVisible(m_model.draggingID(), m_dragLocation, itemIds());
}

QString ViewModel::ghostPath() const {
    const CaptureItem* i = m_model.itemsModel()->shownItem(m_model.draggingID());
    return i ? i->path : QString();
}

} // namespace glintfold
