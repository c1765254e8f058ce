#include "SearchModel.h"

#include "ViewRules.h"

namespace glintfold {

SearchModel::SearchModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    connect(&model, &AppModel::searchChanged, this, &SearchModel::changed);
}

QString SearchModel::status() const {
    return ViewRules::searchStatus(m_model.isFiltered(), m_model.shownItems().size(), m_model.searchProgress(),
                                   m_model.searchUnread());
}

} // namespace glintfold
