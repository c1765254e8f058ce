#pragma once

#include "AppModel.h"

#include <QObject>

namespace glintfold {

// The library's bottom bar: the selection's count and commands, sorting, and the export button
// with its progress.
class BottomBarModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY changed FINAL)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY changed FINAL)
    // Moving the selection a place at a time rests while a search filters, as dragging does.
    Q_PROPERTY(bool canShift READ canShift NOTIFY changed FINAL)
    // Where nothing is selected: how to reorder, or why not now; "" with nothing to reorder.
    Q_PROPERTY(QString dragHint READ dragHint NOTIFY changed FINAL)
    Q_PROPERTY(bool canSort READ canSort NOTIFY changed FINAL)
    Q_PROPERTY(QString exportTitle READ exportTitle NOTIFY changed FINAL)
    Q_PROPERTY(bool canExport READ canExport NOTIFY changed FINAL)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY changed FINAL)

public:
    explicit BottomBarModel(AppModel& model, QObject* parent = nullptr);

    [[nodiscard]] int selectionCount() const { return int(m_model.selection().size()); }
    [[nodiscard]] QString selectionText() const;
    [[nodiscard]] bool canShift() const { return !m_model.isFiltered(); }
    [[nodiscard]] QString dragHint() const;
    // Sorting, like dragging, rests while a search filters the library.
    [[nodiscard]] bool canSort() const { return m_model.items().size() >= 2 && !m_model.isFiltered(); }
    [[nodiscard]] QString exportTitle() const;
    [[nodiscard]] bool canExport() const { return !m_model.shownItems().isEmpty() && !m_model.isExporting(); }
    [[nodiscard]] bool isExporting() const { return m_model.isExporting(); }

    Q_INVOKABLE void shiftSelection(int by) { m_model.shiftSelection(by); }
    Q_INVOKABLE void trashSelected() { m_model.trashSelected(); }
    Q_INVOKABLE void sortByName(bool descending) { m_model.sortByName(descending); }
    Q_INVOKABLE void reverseOrder() { m_model.reverseOrder(); }
    Q_INVOKABLE void exportPdf();

Q_SIGNALS:
    void changed();

private:
    AppModel& m_model;
};

} // namespace glintfold
