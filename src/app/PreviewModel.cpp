/*
 * Turns the model's preview id and the rows shown into what the preview displays, worked out at
 * each read; only the text selection and the copy flag are kept here. A drag enters at select(),
 * which takes the page from the model's cache or has readThenSelect() fetch it, and selectWords()
 * then turns the drag's ends into a range of words. selection() and selectedText() both read that
 * range from the kept page. When the shown path no longer matches the page's, clearSelection()
 * drops page, range and waiting drag together.
 */
#include "PreviewModel.h"

#include "ViewRules.h"

#include <QPointer>
#include <utility>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// A box of the picture's pixels as fractions of its size, drawn over the picture at any size.
QRectF fractionOf(const QRect& box, QSizeF size) {
    // A box 50 pixels from the left of a picture 200 wide starts at 0.25. Callers rule out an
    // empty size first, as it would divide by zero.
    return {box.x() / size.width(), box.y() / size.height(), box.width() / size.width(),
            box.height() / size.height()};
}

} // namespace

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
        // The new value is stored before the signal, so a handler that reads canCopyText() gets
        // it.
        if (std::exchange(m_canCopyText, now) != now)
            Q_EMIT canCopyTextChanged();
    };
    for (auto signal : {&AppModel::previewIDChanged, &AppModel::searchChanged})
        connect(&model, signal, this, canCopy);
    connect(model.itemsModel(), &CaptureItemsModel::listChanged, this, canCopy);
    // Another picture, or none: its selection goes with it.
    connect(this, &PreviewModel::changed, this, [this] {
        if (path() != m_pagePath)
            clearSelection();
    });
}

bool PreviewModel::shown() const {
    return ViewRules::previewIndex(m_model.previewID(), ids()).has_value();
}

QString PreviewModel::position() const {
    const auto index = ViewRules::previewIndex(m_model.previewID(), ids());
    // The index counts from 0: the first of 12 captures reads "1 / 12".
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
    if (!shown())
        return;
    if (m_selected)
        m_model.copyText(selectedText());
    else
        m_model.copyRecognizedText(m_model.previewID());
}

void PreviewModel::select(QPointF from, QPointF to) {
    const QString shownPath = path();
    if (shownPath.isEmpty())
        return;
    if (shownPath != m_pagePath) {
        // The path is noted before the page is there, so further drags over the same picture start
        // no second reading and only renew the waiting ends.
        m_pagePath = shownPath;
        m_page = m_model.cachedText(shownPath);
        if (!m_page)
            readThenSelect(shownPath);
    }
    if (!m_page) {
        m_pending = {from, to}; // being read: the drag's latest ends are taken then
        return;
    }
    selectWords(from, to);
}

void PreviewModel::readThenSelect(const QString& shownPath) {
    // The reading may finish after this object is gone; the guarded pointer tells the callback so.
    const QPointer<PreviewModel> self(this);
    m_model.readTextSoon(shownPath, [self, shownPath] {
        if (!self || self->m_pagePath != shownPath)
            return; // another picture meanwhile, or the selection cleared
        self->m_page = self->m_model.cachedText(shownPath);
        if (self->m_page && self->m_pending) {
            // Taking the drag out leaves none waiting, so it is applied once.
            const auto [from, to] = *std::exchange(self->m_pending, std::nullopt);
            self->selectWords(from, to);
        }
    });
}

void PreviewModel::selectWords(QPointF from, QPointF to) {
    if (m_page->words.isEmpty() || m_page->size.isEmpty())
        return;
    // The drag's ends come as fractions, while the page's words lie in pixels.
    const auto inPixels = [this](QPointF p) {
        return QPointF(p.x() * m_page->size.width(), p.y() * m_page->size.height());
    };
    const qsizetype a = m_page->wordAt(inPixels(from)), b = m_page->wordAt(inPixels(to));
    // A drag may run backwards: from word 7 to word 3 still gives the range 3 to 7.
    const std::pair range{std::min(a, b), std::max(a, b)};
    // A drag moving within the same words signals nothing.
    if (m_selected == range)
        return;
    m_selected = range;
    Q_EMIT selectionChanged();
}

void PreviewModel::clearSelection() {
    // Noted before the reset, so the signal goes out only if a selection was lost, and after every
    // field is cleared.
    const bool had = m_selected.has_value();
    m_selected.reset();
    m_pending.reset();
    m_page.reset();
    m_pagePath.clear();
    if (had)
        Q_EMIT selectionChanged();
}

QList<QRectF> PreviewModel::selection() const {
    QList<QRectF> boxes;
    if (!m_selected || !m_page)
        return boxes;
    // Both ends belong to the selection: 3 to 7 gives five boxes.
    for (qsizetype i = m_selected->first; i <= m_selected->second; ++i)
        boxes.append(fractionOf(m_page->words[i].box, m_page->size));
    return boxes;
}

QString PreviewModel::selectedText() const {
    return m_selected && m_page ? m_page->text(m_selected->first, m_selected->second) : QString();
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
        fractions.append(fractionOf(box, size));
    return fractions;
}

} // namespace glintfold
