#include "PreviewModel.h"

#include "ViewRules.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace glintfold {

PreviewModel::PreviewModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    connect(&model, &AppModel::previewIDChanged, this, &PreviewModel::changed);
    connect(model.itemsModel(), &CaptureItemsModel::listChanged, this, &PreviewModel::changed);
    for (auto signal : {&AppModel::previewIDChanged, &AppModel::searchChanged})
        connect(&model, signal, this, &PreviewModel::matchesChanged);
    // Shown, with the models installed (the text reading is set with the search's state): told only
    // when that changes.
    const auto canCopy = [this] {
        const bool now = shown() && m_model.textModelsInstalled();
        if (std::exchange(m_canCopyText, now) != now)
            Q_EMIT canCopyTextChanged();
    };
    for (auto signal : {&AppModel::previewIDChanged, &AppModel::searchChanged})
        connect(&model, signal, this, canCopy);
    connect(model.itemsModel(), &CaptureItemsModel::listChanged, this, canCopy);
}

bool PreviewModel::shown() const {
    return ViewRules::previewIndex(m_model.previewID(), ids()).has_value();
}

QString PreviewModel::position() const {
    const auto index = ViewRules::previewIndex(m_model.previewID(), ids());
    return index ? QString::number(*index + 1) + u" / "_s + QString::number(ids().size()) : QString();
}

QString PreviewModel::name() const {
    return shown() ? m_model.previewID() : QString();
}

QString PreviewModel::path() const {
    const CaptureItem* i = m_model.itemsModel()->shownItem(m_model.previewID());
    return i ? i->path : QString();
}

bool PreviewModel::canStepBack() const {
    return ViewRules::previewStep(m_model.previewID(), -1, ids()).has_value();
}

bool PreviewModel::canStepForward() const {
    return ViewRules::previewStep(m_model.previewID(), 1, ids()).has_value();
}

void PreviewModel::copyText() {
    if (shown())
        m_model.copyRecognizedText(m_model.previewID());
}

void PreviewModel::step(int by) {
    if (const auto target = ViewRules::previewStep(m_model.previewID(), by, ids()))
        m_model.setPreviewID(*target);
}

QList<QRectF> PreviewModel::matches() const {
    const CaptureItem* shown = m_model.itemsModel()->shownItem(m_model.previewID());
    if (!shown)
        return {};
    const auto [size, boxes] = m_model.searchMatches(shown->path);
    QList<QRectF> fractions;
    if (size.isEmpty())
        return fractions;
    for (const QRect& box : boxes)
        fractions.append(QRectF(double(box.x()) / size.width(), double(box.y()) / size.height(),
                                double(box.width()) / size.width(), double(box.height()) / size.height()));
    return fractions;
}

} // namespace glintfold
