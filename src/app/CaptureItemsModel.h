#pragma once

#include "CaptureLibrary.h"

#include <QAbstractListModel>
#include <optional>
#include <QSet>

namespace glintfold {

// The model's items for views. Changes arrive as real removes, moves and inserts (never a reset for a
// reorder), so a grid can animate cells to their new places and keep its scroll position.
class CaptureItemsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { IdRole = Qt::UserRole + 1, UrlRole, NumberRole, SelectedRole, DraggingRole, PathRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_items.size()); }

    // The captures' ids, in the rows' order; made once for each new list, not once per question.
    [[nodiscard]] const QStringList& ids() const;

    // Brings the rows to the new list with the fewest structural changes it finds.
    void setItems(const QList<CaptureItem>& items);
    void setSelection(const QSet<QString>& selection);
    void setDraggingID(const QString& id);

Q_SIGNALS:
    void countChanged();

private:
    void changedRows(const QSet<QString>& ids, int role);
    // The new list is the current one with one row moved: moves it and renumbers the rows between.
    [[nodiscard]] bool moveOne(const QList<CaptureItem>& items);
    [[nodiscard]] qsizetype rowOf(const QString& id) const;
    [[nodiscard]] QSet<QString> longestOrderedRun(const QStringList& target) const;

    QList<CaptureItem> m_items;
    mutable std::optional<QStringList> m_ids;
    QSet<QString> m_selection;
    QString m_draggingID;
};

} // namespace glintfold
