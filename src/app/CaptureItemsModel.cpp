#include "CaptureItemsModel.h"

#include "FileWriting.h"

namespace glintfold {

int CaptureItemsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant CaptureItemsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CaptureItem& item = m_rows[index.row()];
    switch (role) {
    case IdRole:
    case Qt::DisplayRole:
        return item.id();
    case UrlRole:
        return item.url();
    case PathRole:
        return item.path;
    case StampRole:
        return FileWriting::fileStamp(item.path);
    case NumberRole:
        // A capture's place in the whole order, also while a search shows only some: the number is
        // the page it becomes in the PDF.
        return m_filter ? int(places().value(item.id())) + 1 : index.row() + 1;
    case SelectedRole:
        return m_selection.contains(item.id());
    case DraggingRole:
        return !m_draggingID.isNull() && item.id() == m_draggingID;
    default:
        return {};
    }
}

QHash<int, QByteArray> CaptureItemsModel::roleNames() const {
    return {{IdRole, "id"},
            {UrlRole, "url"},
            {NumberRole, "number"},
            {SelectedRole, "selected"},
            {DraggingRole, "dragging"},
            {PathRole, "path"},
            {StampRole, "stamp"}};
}

QSet<QString> CaptureItemsModel::longestOrderedRun(const QStringList& target) const {
    // The longest subsequence of the target whose current rows ascend (patience sorting): those rows
    // are already in the right relative order.
    QHash<QString, qsizetype> rows;
    for (qsizetype r = 0; r < m_rows.size(); ++r)
        rows.insert(m_rows[r].id(), r);
    QList<qsizetype> tails; // tails[k]: index into target of the smallest tail of a run of k+1
    QList<qsizetype> previous(target.size(), -1);
    for (qsizetype i = 0; i < target.size(); ++i) {
        const qsizetype row = rows.value(target[i]);
        const auto at = std::lower_bound(tails.begin(), tails.end(), row, [&](qsizetype t, qsizetype value) {
            return rows.value(target[t]) < value;
        });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QSet<QString> run;
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        run.insert(target[i]);
    return run;
}

qsizetype CaptureItemsModel::rowOf(const QString& id) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id() == id)
            return i;
    return -1;
}

bool CaptureItemsModel::moveOne(const QList<CaptureItem>& items) {
    if (items.size() != m_rows.size())
        return false;
    qsizetype first = 0, last = items.size() - 1;
    while (first <= last && items[first] == m_rows[first])
        ++first;
    while (last >= first && items[last] == m_rows[last])
        --last;
    if (first >= last)
        return false;
    // Forward: the row at `first` now stands at `last`, the rows between moved up by one; backward
    // the other way round.
    const auto shiftedBy = [&](qsizetype newStart, qsizetype oldStart) {
        for (qsizetype k = 0; k < last - first; ++k)
            if (!(items[newStart + k] == m_rows[oldStart + k]))
                return false;
        return true;
    };
    qsizetype from, to;
    if (items[last] == m_rows[first] && shiftedBy(first, first + 1))
        from = first, to = last;
    else if (items[first] == m_rows[last] && shiftedBy(first + 1, first))
        from = last, to = first;
    else
        return false;
    beginMoveRows({}, int(from), int(from), {}, int(from < to ? to + 1 : to));
    m_rows.move(from, to);
    endMoveRows();
    Q_EMIT dataChanged(index(int(first)), index(int(last)), {NumberRole});
    return true;
}

const QStringList& CaptureItemsModel::ids() const {
    if (!m_ids) {
        QStringList ids;
        ids.reserve(m_rows.size());
        for (const CaptureItem& item : m_rows)
            ids.append(item.id());
        m_ids = std::move(ids);
    }
    return *m_ids;
}

const QHash<QString, qsizetype>& CaptureItemsModel::places() const {
    if (!m_places) {
        QHash<QString, qsizetype> places;
        places.reserve(m_all.size());
        for (qsizetype i = 0; i < m_all.size(); ++i)
            places.insert(m_all[i].id(), i);
        m_places = std::move(places);
    }
    return *m_places;
}

bool CaptureItemsModel::setItems(const QList<CaptureItem>& items) {
    if (items == m_all)
        return false;
    m_all = items;
    m_places.reset();
    showRows(true);
    return true;
}

bool CaptureItemsModel::append(const CaptureItem& item) {
    if (holds(item.id()))
        return false;
    m_places->insert(item.id(), m_all.size()); // made by holds()
    const bool shown = !m_filter || m_filter->contains(item.id());
    if (!shown) {
        m_all.append(item);
        Q_EMIT listChanged();
        return true;
    }
    beginInsertRows({}, count(), count());
    if (m_filter) {
        m_all.append(item);
        m_rows.append(item);
    } else {
        // The rows are the whole list, in one storage: let go of the second hold on it so the
        // append does not copy it, then share it again.
        m_all = {};
        m_rows.append(item);
        m_all = m_rows;
    }
    if (m_ids)
        m_ids->append(item.id());
    endInsertRows();
    Q_EMIT countChanged();
    Q_EMIT listChanged();
    return true;
}

void CaptureItemsModel::setFilter(std::optional<QSet<QString>> ids) {
    const bool changed = ids != m_filter;
    m_filter = std::move(ids);
    showRows(changed);
}

void CaptureItemsModel::showRows(bool changed) {
    QList<CaptureItem> shown;
    if (m_filter) {
        for (const CaptureItem& item : std::as_const(m_all))
            if (m_filter->contains(item.id()))
                shown.append(item);
    } else {
        shown = m_all;
    }
    if (shown != m_rows) {
        m_ids.reset();
        changeRows(shown);
        changed = true;
    } else if (changed && m_filter && !m_rows.isEmpty()) {
        // The same rows, but what is hidden moved or went: their places in the whole order may not
        // be the same.
        Q_EMIT dataChanged(index(0), index(count() - 1), {NumberRole});
    }
    // The rows now equal the list shown: holding that list shares its storage (the whole library's,
    // without a filter) instead of keeping a copy.
    m_rows = std::move(shown);
    if (changed)
        Q_EMIT listChanged();
}

void CaptureItemsModel::refreshStamps() {
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), {StampRole});
}

const CaptureItem* CaptureItemsModel::shownItem(const QString& id) const {
    const qsizetype row = id.isEmpty() ? -1 : ids().indexOf(id);
    return row < 0 ? nullptr : &m_rows[row];
}

void CaptureItemsModel::changeRows(const QList<CaptureItem>& items) {
    // A drag moves one capture at a time through thousands, and a capture adds one at the end: those
    // cases in one linear pass.
    if (moveOne(items))
        return;
    if (items.size() > m_rows.size() && std::equal(m_rows.cbegin(), m_rows.cend(), items.cbegin())) {
        beginInsertRows({}, int(m_rows.size()), int(items.size() - 1));
        m_rows.append(items.mid(m_rows.size()));
        endInsertRows();
        Q_EMIT countChanged();
        return;
    }
    const int oldCount = count();
    QSet<QString> wanted;
    wanted.reserve(items.size());
    for (const CaptureItem& item : items)
        wanted.insert(item.id());

    // 1. Rows whose file is gone, in runs from the back.
    for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
        if (wanted.contains(m_rows[last].id()))
            continue;
        qsizetype first = last;
        while (first > 0 && !wanted.contains(m_rows[first - 1].id()))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }

    // 2. The remaining rows into their new relative order. The longest run of rows already in order
    //    stays; every other row moves once, right behind the row that precedes it in the new order.
    QSet<QString> present;
    for (const CaptureItem& item : std::as_const(m_rows))
        present.insert(item.id());
    QStringList target;
    for (const CaptureItem& item : items)
        if (present.contains(item.id()))
            target.append(item.id());
    const QSet<QString> staying = longestOrderedRun(target);
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (staying.contains(target[i]))
            continue;
        const qsizetype from = rowOf(target[i]);
        qsizetype to = i == 0 ? 0 : rowOf(target[i - 1]) + 1;
        if (from < to)
            --to;
        if (from != to) {
            beginMoveRows({}, int(from), int(from), {}, int(from < to ? to + 1 : to));
            m_rows.move(from, to);
            endMoveRows();
        }
    }
    // The same file name may now stand for a file in another folder.
    QHash<QString, CaptureItem> byId;
    for (const CaptureItem& item : items)
        byId.insert(item.id(), item);
    for (CaptureItem& item : m_rows)
        item = byId.value(item.id());
    // 3. New rows, in runs.
    for (qsizetype i = 0; i < items.size();) {
        if (i < m_rows.size() && m_rows[i].id() == items[i].id()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < items.size() && !present.contains(items[end].id()))
            ++end;
        beginInsertRows({}, int(i), int(end - 1));
        for (qsizetype k = i; k < end; ++k)
            m_rows.insert(k, items[k]);
        endInsertRows();
        i = end;
    }

    // Every row: a row of the same name may stand for a file of another folder now.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), {UrlRole, PathRole, StampRole, NumberRole});
    if (count() != oldCount)
        Q_EMIT countChanged();
}

void CaptureItemsModel::changedRows(const QSet<QString>& ids, int role) {
    if (ids.isEmpty())
        return;
    // One pass over the rows, not a search per id: selecting all of thousands stays linear.
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        if (ids.contains(m_rows[row].id()))
            Q_EMIT dataChanged(index(int(row)), index(int(row)), {role});
}

void CaptureItemsModel::setSelection(const QSet<QString>& selection) {
    if (selection == m_selection)
        return;
    // Only the rows whose state flips: the symmetric difference.
    QSet<QString> flipped = selection;
    flipped.subtract(m_selection);
    QSet<QString> unselected = m_selection;
    unselected.subtract(selection);
    flipped.unite(unselected);
    m_selection = selection;
    changedRows(flipped, SelectedRole);
}

void CaptureItemsModel::setDraggingID(const QString& id) {
    if (id == m_draggingID)
        return;
    QSet<QString> rows;
    if (!m_draggingID.isNull())
        rows.insert(m_draggingID);
    if (!id.isNull())
        rows.insert(id);
    m_draggingID = id;
    changedRows(rows, DraggingRole);
}

} // namespace glintfold
