#pragma once

#include "AppModel.h"

#include <QObject>
#include <QList>
#include <QRectF>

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

    Q_INVOKABLE void open(const QString& id) { m_model.setPreviewID(id); }
    Q_INVOKABLE void close() { m_model.setPreviewID({}); }
    // To the capture `by` places on in the grid's order, where there is one.
    Q_INVOKABLE void step(int by);
    // The shown capture's text onto the clipboard ("텍스트 복사", Ctrl+Shift+C).
    Q_INVOKABLE void copyText();

Q_SIGNALS:
    void changed();
    void matchesChanged();
    void canCopyTextChanged();

private:
    [[nodiscard]] const QStringList& ids() const { return m_model.itemsModel()->ids(); }

    AppModel& m_model;
    bool m_canCopyText = false;
};

} // namespace glintfold
