#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMetaObject>
#include <QVariant>

namespace glintfold {

// A list of values of one Q_GADGET type as an item model for the views: each of the type's
// properties is a role of the same name, so that a delegate declares what it shows as typed required
// properties (and qmllint checks every use) instead of reading the fields of an untyped map.
class ValueListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ValueListModel(const QMetaObject& type, QObject* parent = nullptr);

    // Replaces the whole list: the views make their delegates anew, as for a new list.
    template<class T> void assign(const QList<T>& values) {
        Q_ASSERT(&T::staticMetaObject == &m_type);
        QList<QVariant> list;
        list.reserve(values.size());
        for (const T& value : values)
            list.append(QVariant::fromValue(value));
        replace(std::move(list));
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    void replace(QList<QVariant> values);

    const QMetaObject& m_type;
    QList<QVariant> m_values;
};

} // namespace glintfold
