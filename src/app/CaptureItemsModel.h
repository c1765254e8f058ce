#pragma once

#include "CaptureLibrary.h"

#include <QAbstractListModel>
#include <QSet>
#include <optional>

namespace glintfold {

// The library's captures, in order: the one list of them, the search's filter over it, the selection
// and the capture being dragged. The rows are the captures the filter lets through (all of them
// without one). Changes arrive as real removes, moves and inserts (never a reset for a reorder), so a
// grid can animate cells to their new places and keep its scroll position.
class CaptureItemsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    // StampRole: which file stands under the path now (FileWriting::fileStamp), so that a view shows
    // a file replaced under the same name anew.
    enum Role {
        IdRole = Qt::UserRole + 1,
        UrlRole,
        NumberRole,
        SelectedRole,
        DraggingRole,
        PathRole,
        StampRole
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_rows.size()); }

    // Every capture, shown or not.
    [[nodiscard]] const QList<CaptureItem>& allItems() const { return m_all; }
    // The captures shown, as the rows hold them.
    [[nodiscard]] const QList<CaptureItem>& shownItems() const { return m_rows; }
    // The captures' ids, in the rows' order; made once for each new list, not once per question.
    [[nodiscard]] const QStringList& ids() const;
    // Whether the whole list holds a capture of that id.
    [[nodiscard]] bool holds(const QString& id) const { return places().contains(id); }
    // The shown capture of that id; null when none is shown.
    [[nodiscard]] const CaptureItem* shownItem(const QString& id) const;
    // The ids the search found; none while no search filters.
    [[nodiscard]] const std::optional<QSet<QString>>& filter() const { return m_filter; }
    [[nodiscard]] const QSet<QString>& selection() const { return m_selection; }
    [[nodiscard]] const QString& draggingID() const { return m_draggingID; }

    // A new list or filter brings the rows to what is shown with the fewest structural changes found.
    // False when the list is the one held already.
    bool setItems(const QList<CaptureItem>& items);
    // A new capture at the end of the whole list, in time linear in nothing but the one capture (a
    // folder of 50,000 is not compared again for it); shown when no search hides it. False when the
    // list holds it already.
    bool append(const CaptureItem& item);
    void setFilter(std::optional<QSet<QString>> ids);
    void setSelection(const QSet<QString>& selection);
    void setDraggingID(const QString& id);
    // The files under the rows' paths may have been replaced (the folder changed): every row's stamp
    // is told again, and the views that show one ask for it.
    void refreshStamps();

Q_SIGNALS:
    void countChanged();
    // The list, the filter or the rows shown changed (after the rows' own signals).
    void listChanged();

private:
    void showRows(bool changed);
    void changeRows(const QList<CaptureItem>& items);
    void changedRows(const QSet<QString>& ids, int role);
    // The new list is the current one with one row moved: moves it and renumbers the rows between.
    [[nodiscard]] bool moveOne(const QList<CaptureItem>& items);
    [[nodiscard]] qsizetype rowOf(const QString& id) const;
    [[nodiscard]] QSet<QString> longestOrderedRun(const QStringList& target) const;
    // Each capture's place in the whole list; made once for each new list.
    [[nodiscard]] const QHash<QString, qsizetype>& places() const;

    QList<CaptureItem> m_all;
    std::optional<QSet<QString>> m_filter;
    QList<CaptureItem> m_rows;
    mutable std::optional<QStringList> m_ids;
    mutable std::optional<QHash<QString, qsizetype>> m_places;
    QSet<QString> m_selection;
    QString m_draggingID;
};

} // namespace glintfold
