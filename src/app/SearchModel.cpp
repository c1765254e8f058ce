/*
 * Relays the application model's search change as the one signal every property shares.
 */
#include "SearchModel.h"

namespace glintfold {

SearchModel::SearchModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    connect(&model, &AppModel::searchChanged, this, &SearchModel::changed);
}

} // namespace glintfold
