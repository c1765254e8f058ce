/*
 * Turns the model's selection, rows, filter and export state into the bar's texts, and funnels the
 * model's signals into one `changed`, on which the bar reads its properties again.
 */
#include "BottomBarModel.h"

#include "ViewRules.h"

using namespace Qt::StringLiterals;

namespace glintfold {

BottomBarModel::BottomBarModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    for (auto signal :
         {&AppModel::selectionChanged, &AppModel::isExportingChanged, &AppModel::exportProgressChanged})
        connect(&model, signal, this, &BottomBarModel::changed);
    // A filter change reaches the bar here: setFilter emits listChanged even when the shown rows
    // stay the same, and canShift, canSort and the hint depend on the filter.
    connect(model.itemsModel(), &CaptureItemsModel::listChanged, this, &BottomBarModel::changed);
}

QString BottomBarModel::selectionText() const {
    return QString::number(selectionCount()) + u"장 선택"_s;
}

QString BottomBarModel::dragHint() const {
    if (selectionCount() > 0 || m_model.shownItems().isEmpty())
        return {};
    return m_model.isFiltered() ? u"검색 중에는 순서를 바꿀 수 없습니다"_s
                                : u"드래그해서 순서를 바꿀 수 있습니다"_s;
}

QString BottomBarModel::exportTitle() const {
    return ViewRules::exportTitle(m_model.isExporting(), m_model.selection().size(),
                                  m_model.shownItems().size(), m_model.exportReading(), m_model.isFiltered());
}

void BottomBarModel::exportPdf() {
    if (canExport()) // the key works only where the button does
        m_model.exportPdf();
}

} // namespace glintfold
