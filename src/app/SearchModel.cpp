/*
 * Passes the application model's search state on to the view: the model's searchChanged
 * re-announces every notifying property here, and the getters read the model afresh, so no copy
 * can go stale.
 */
#include "SearchModel.h"

#include "TextRecognition.h"
#include "TextRules.h"

using namespace Qt::StringLiterals;

namespace glintfold {

SearchModel::SearchModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    connect(&model, &AppModel::searchChanged, this, &SearchModel::changed);
}

QString SearchModel::nothingFoundText() const {
    return TextRules::withParticle(u"“"_s + text() + u"”"_s, TextRules::Particle::subject) +
           u" 들어 있는 캡처가 없습니다"_s;
}

QString SearchModel::unavailableText() {
    return textRecognitionUnavailable();
}

} // namespace glintfold
