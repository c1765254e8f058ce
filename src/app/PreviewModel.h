#pragma once

#include "AppModel.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <optional>
#include <utility>

namespace glintfold {

// The preview over the library: one shown capture at a time, stepped through in the grid's order.
// It follows the model's preview id and the rows shown, so a capture trashed or filtered away while
// previewed closes the preview.
class PreviewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
    // "N / total" among the captures shown.
    Q_PROPERTY(QString position READ position NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name NOTIFY changed FINAL)
    Q_PROPERTY(QString path READ path NOTIFY changed FINAL)
    Q_PROPERTY(bool canStepBack READ canStepBack NOTIFY changed FINAL)
    Q_PROPERTY(bool canStepForward READ canStepForward NOTIFY changed FINAL)
    // The previewed capture's words that the search matches, as fractions of the picture
    // ({x, y, width, height} from 0 to 1): drawn over it at any size.
    Q_PROPERTY(QList<QRectF> matches READ matches NOTIFY matchesChanged FINAL)
    // Whether "텍스트 복사" is offered: only with the recogniser's models installed.
    Q_PROPERTY(bool canCopyText READ canCopyText NOTIFY canCopyTextChanged FINAL)
    // The words picked by dragging over the picture, as a text selection picks them: in reading
    // order from the word at one end of the drag to the word at the other. Their boxes as fractions
    // of the picture, like the matches; empty for none.
    Q_PROPERTY(QList<QRectF> selection READ selection NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged FINAL)

public:
    explicit PreviewModel(AppModel& model, QObject* parent = nullptr);

    [[nodiscard]] bool shown() const;
    [[nodiscard]] QString position() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] QString path() const;
    [[nodiscard]] bool canStepBack() const;
    [[nodiscard]] bool canStepForward() const;
    [[nodiscard]] QList<QRectF> matches() const;
    [[nodiscard]] bool canCopyText() const { return m_canCopyText; }
    [[nodiscard]] QList<QRectF> selection() const;
    [[nodiscard]] bool hasSelection() const { return m_selected.has_value(); }
    // The text of the selection, line by line; empty for none.
    [[nodiscard]] QString selectedText() const;

    Q_INVOKABLE void open(const QString& id) { m_model.setPreviewID(id); }
    Q_INVOKABLE void close() { m_model.setPreviewID({}); }
    // To the capture `by` places on in the grid's order, where there is one.
    Q_INVOKABLE void step(int by);
    // The selected words onto the clipboard, or without a selection the shown capture's whole text
    // ("텍스트 복사", Ctrl+Shift+C).
    Q_INVOKABLE void copyText();
    // Selects the words from the one at `from` to the one at `to` (fractions of the picture), where the
    // shown capture's text has been read; nothing is selected otherwise.
    Q_INVOKABLE void select(QPointF from, QPointF to);
    Q_INVOKABLE void clearSelection();

Q_SIGNALS:
    void changed();
    void matchesChanged();
    void canCopyTextChanged();
    void selectionChanged();

private:
    [[nodiscard]] const QStringList& ids() const { return m_model.itemsModel()->ids(); }
    void readThenSelect(const QString& shownPath);
    void selectWords(QPointF from, QPointF to);

    AppModel& m_model;
    bool m_canCopyText = false;
    // The shown capture's text, kept while it is shown and a selection is made in it.
    std::optional<RecognizedPage> m_page;
    QString m_pagePath;
    std::optional<std::pair<qsizetype, qsizetype>> m_selected; // first and last word
    std::optional<std::pair<QPointF, QPointF>> m_pending;      // a drag made while the text is read
};

} // namespace glintfold
