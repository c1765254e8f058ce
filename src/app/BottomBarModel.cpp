#include "BottomBarModel.h"

#include "ViewRules.h"

namespace glintfold {

BottomBarModel::BottomBarModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    for (auto signal : {&AppModel::selectionChanged, &AppModel::isExportingChanged, &AppModel::exportProgressChanged})
        connect(&model, signal, this, &BottomBarModel::changed);
    connect(model.itemsModel(), &CaptureItemsModel::listChanged, this, &BottomBarModel::changed);
}

QString BottomBarModel::exportTitle() const {
    return ViewRules::exportTitle(m_model.isExporting(), m_model.selection().size(), m_model.shownItems().size(),
                                  m_model.exportReading());
}

void BottomBarModel::exportPdf() {
    if (canExport()) // the key works only where the button does
        m_model.exportPdf();
}

} // namespace glintfold
