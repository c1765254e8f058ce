/*
 * Presents a list of gadget values as a flat item model whose roles come from one meta-object: a
 * role's number is Qt::UserRole plus the property's index, both where names are listed and where
 * values are read. The values change only as a whole, inside a model reset.
 */
#include "ValueListModel.h"

#include <QMetaProperty>

namespace glintfold {

ValueListModel::ValueListModel(const QMetaObject& type, QObject* parent)
    : QAbstractListModel(parent)
    , m_type(type) {}

int ValueListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_values.size());
}

// The roles are the type's properties, counted from Qt::UserRole.
QVariant ValueListModel::data(const QModelIndex& index, int role) const {
    const int property = role - Qt::UserRole;
    // The row is used unchecked below, so the index has to pass first. Qt::DisplayRole lies below
    // Qt::UserRole, gives a negative property and so an invalid QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        property < 0 || property >= m_type.propertyCount())
        return {};
    return m_type.property(property).readOnGadget(m_values[index.row()].constData());
}

QHash<int, QByteArray> ValueListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_type.propertyCount(); ++i)
        names.insert(Qt::UserRole + i, m_type.property(i).name());
    return names;
}

void ValueListModel::replace(QList<QVariant> values) {
    beginResetModel();
    m_values = std::move(values);
    endResetModel();
}

} // namespace glintfold
