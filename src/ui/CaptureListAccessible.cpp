#include "CaptureListAccessible.h"

#include "QuickAccessible.h"
#include "ViewRules.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleObject>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace glintfold {

namespace {

// Null when the view's model property holds no item model, a plain number for instance; rowCount()
// then gives 0 and the grid has no children.
QAbstractItemModel* modelOf(const QQuickItem* view) {
    return qobject_cast<QAbstractItemModel*>(view->property("model").value<QObject*>());
}

int rowCount(const QQuickItem* view) {
    const QAbstractItemModel* model = modelOf(view);
    return model ? model->rowCount() : 0;
}

QVariant rowData(const QQuickItem* view, int row, const QByteArray& role) {
    const QAbstractItemModel* model = modelOf(view);
    if (!model)
        return {};
    // roleNames() maps numbers to names, so key() looks the number up by its name; a name the
    // model doesn't have becomes role -1.
    return model->index(row, 0).data(model->roleNames().key(role, -1));
}

// The delegate the view has made for `row`, or null.
QQuickItem* delegateAt(QQuickItem* view, int row) {
    QQuickItem* item = nullptr;
    // itemAtIndex belongs to the QML view and is reached by name; `item` stays null if the call
    // can't be made.
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
    return item;
}

// Where `row` is, made or not: the grid lays its cells out row by row from the content's origin.
QRect rowRect(const QQuickItem* view, int row) {
    const auto* content = view->property("contentItem").value<QQuickItem*>();
    const qreal cellWidth = view->property("cellWidth").toReal();
    const qreal cellHeight = view->property("cellHeight").toReal();
    if (!content || cellWidth <= 0 || cellHeight <= 0)
        return {};
    const int columns = std::max(1, int(view->width() / cellWidth));
    return QuickAccessible::onScreen(
        content, {(row % columns) * cellWidth, (row / columns) * cellHeight, cellWidth, cellHeight});
}

// A capture the view has made no delegate for, read from the model. Owned by Qt's cache of
// accessible objects; it holds the view weakly, and is dropped when the rows change.
class RowStandIn : public QAccessibleInterface {
public:
    RowStandIn(QQuickItem* view, int row)
        : m_view(view)
        , m_row(row) {}
    [[nodiscard]] int row() const { return m_row; }

    // Checked against the present count at each call, since the model can shrink while a reader
    // still holds this object.
    [[nodiscard]] bool isValid() const override { return m_view && m_row < rowCount(m_view); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override { return m_view ? m_view->window() : nullptr; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return {};
        return ViewRules::spokenCaptureName(rowData(m_view, m_row, "path").toString(), m_row,
                                            rowCount(m_view));
    }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override { return m_view ? rowRect(m_view, m_row) : QRect(); }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        state.selected = isValid() && rowData(m_view, m_row, "selected").toBool();
        state.invisible = true; // scrolled out of the view
        state.offscreen = true;
        return state;
    }

private:
    QPointer<QQuickItem> m_view;
    int m_row;
};

// The grid: a list with a child for every row of its model.
class GridAccessible : public QAccessibleObject {
public:
    explicit GridAccessible(QQuickItem* view)
        : QAccessibleObject(view) {
        // Only the model the view has at this moment is watched, so it must be set before this
        // object is made.
        if (QAbstractItemModel* model = modelOf(view)) {
            const auto drop = [this] { dropStandIns(); };
            m_connections = {QObject::connect(model, &QAbstractItemModel::rowsInserted, view, drop),
                             QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, drop),
                             QObject::connect(model, &QAbstractItemModel::rowsMoved, view, drop),
                             QObject::connect(model, &QAbstractItemModel::modelReset, view, drop),
                             QObject::connect(model, &QAbstractItemModel::layoutChanged, view, drop)};
        }
    }
    ~GridAccessible() override {
        // The stand-ins stay with Qt's cache (which may be going away itself): holding the view
        // weakly, they are no longer valid once it is gone.
        for (const QMetaObject::Connection& c : m_connections)
            QObject::disconnect(c);
    }

    [[nodiscard]] QQuickItem* view() const { return static_cast<QQuickItem*>(object()); }
    [[nodiscard]] QWindow* window() const override { return view()->window(); }

    [[nodiscard]] QAccessibleInterface* parent() const override { return QuickAccessible::parentOf(view()); }
    [[nodiscard]] int childCount() const override { return rowCount(view()); }
    [[nodiscard]] QAccessibleInterface* child(int row) const override {
        if (row < 0 || row >= childCount())
            return nullptr;
        if (QQuickItem* made = delegateAt(view(), row))
            return QAccessible::queryAccessibleInterface(made);
        auto found = m_standIns.constFind(row);
        if (found == m_standIns.constEnd())
            found =
                m_standIns.insert(row, QAccessible::registerAccessibleInterface(new RowStandIn(view(), row)));
        return QAccessible::accessibleInterface(*found);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        if (const auto* standIn = dynamic_cast<const RowStandIn*>(child))
            return standIn->row();
        const auto* item = qobject_cast<const QQuickItem*>(child->object());
        // Delegates are direct children of the content item; anything nested deeper or from
        // elsewhere is no child of the grid.
        if (!item || item->parentItem() != view()->property("contentItem").value<QQuickItem*>())
            return -1;
        return item->property("index").toInt();
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        const auto* content = view()->property("contentItem").value<QQuickItem*>();
        if (!content || !rect().contains(x, y))
            return nullptr;
        // The content item moves as the view scrolls, so mapping into it accounts for the scroll
        // position, as indexAt expects.
        const QPointF at = content->mapFromGlobal(QPointF(x, y));
        // Stays -1 between cells or past the last one, and child() answers that with null.
        int row = -1;
        QMetaObject::invokeMethod(view(), "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, at.x()),
                                  Q_ARG(qreal, at.y()));
        return child(row);
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return {};
        return QuickAccessible::attachedText(view(), "name");
    }
    [[nodiscard]] QRect rect() const override {
        return QuickAccessible::onScreen(view(), {0, 0, view()->width(), view()->height()});
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::List; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.multiSelectable = true;
        state.extSelectable = true;
        state.invisible = !view()->isVisible();
        // True only while the view itself has the focus, not when one of its delegates does.
        state.focused = view()->window() && view()->window()->activeFocusItem() == view();
        return state;
    }

private:
    void dropStandIns() {
        for (const QAccessible::Id id : std::as_const(m_standIns))
            QAccessible::deleteAccessibleInterface(id);
        m_standIns.clear();
    }

    mutable QHash<int, QAccessible::Id> m_standIns;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace

void CaptureListAccessible::describe(QQuickItem* view) {
    if (view)
        QuickAccessible::replace(new GridAccessible(view));
}

void CaptureListAccessible::selectionChanged(QQuickItem* item) {
    // Spares the work when no assistive technology is listening.
    if (!item || !QAccessible::isActive())
        return;
    QAccessibleEvent event(item, QAccessible::Selection);
    QAccessible::updateAccessibility(&event);
}

} // namespace glintfold
