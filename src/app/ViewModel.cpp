/*
 * Joins the areas of the windows to one application model and handles the captures' clicks, menu
 * and drag itself. A drag is a run of dragMoved() calls closed by one dragEnded(): the model holds
 * the dragged id, this object the pointer's place, and the ghost is derived from both. The order
 * changes as the pointer moves and is persisted at the end.
 */
#include "ViewModel.h"

#include "ViewRules.h"

#include <QLineF>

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
    // The ghost is looked up among the captures shown, so a list change can affect it too.
    connect(model.itemsModel(), &CaptureItemsModel::listChanged, this, &ViewModel::dragChanged);
    connect(&model, &AppModel::draggingIDChanged, this, &ViewModel::dragChanged);
    connect(&model, &AppModel::folderProblemChanged, this, &ViewModel::folderProblemChanged);
}

QString ViewModel::latestPath() const {
    return m_model.items().isEmpty() ? QString() : m_model.items().last().path;
}

void ViewModel::clickCell(const QString& id, int qtModifiers, int clickCount) {
    // Returns before the selection is touched, whatever the modifiers.
    if (clickCount >= 2) {
        m_model.setPreviewID(id);
        return;
    }
    AppModel::ClickModifiers modifiers;
    if (qtModifiers & Qt::ControlModifier)
        modifiers |= AppModel::Command;
    if (qtModifiers & Qt::ShiftModifier)
        modifiers |= AppModel::Shift;
    m_model.click(id, modifiers);
}

void ViewModel::revealCapture(const QString& id) {
    if (const CaptureItem* i = m_model.itemsModel()->shownItem(id))
        m_model.revealFile(i->path);
}

void ViewModel::selectForMenu(const QString& id) {
    // A capture outside the selection replaces it: with A and B selected, the menu on C acts on C
    // alone, on A it acts on both.
    if (!m_model.selection().contains(id))
        m_model.setSelection({id});
}

bool ViewModel::passedDragThreshold(QPointF from, QPointF to) {
    // Straight-line distance: 5 across and 4 down is about 6.4, which passes the threshold of 6.
    return QLineF(from, to).length() >= dragThreshold;
}

void ViewModel::dragMoved(const QString& id, QPointF location, bool overGrid) {
    if (m_model.draggingID().isEmpty())
        m_model.setDraggingID(id);
    m_dragLocation = location;
    const QStringList& ids = itemIds();
    // The dragged capture's own cell is skipped, so resting on it causes no reorder.
    if (const auto over = overGrid ? m_grid.indexAt(location, ids.size()) : std::nullopt; over && ids[*over] != id)
        m_model.dragReposition(id, ids[*over]);
    Q_EMIT dragChanged();
}

void ViewModel::dragEnded() {
    m_dragLocation.reset();
    // A release without a drag persists nothing.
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
