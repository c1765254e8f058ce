#pragma once

#include "AppModel.h"
#include "ViewRules.h"

#include <QObject>
#include <QRectF>
#include <QVariantList>

namespace glintfold {

// The display picker of the header's display button: a map of the displays as the desktop arranges
// them, one tile each, and the rows of the choices (automatic first). A choice goes to the model and
// closes the picker; the tile or row under the pointer is kept here, so that a row and its tile
// light together.
class DisplayPickerModel final : public QObject {
    Q_OBJECT
    // {uuid, number, x, y, width, height, chosen, help, accessible}: the map's tiles, the highest
    // touching the top.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY displaysChanged FINAL)
    Q_PROPERTY(double mapHeight READ mapHeight NOTIFY displaysChanged FINAL)
    // {uuid, title, detail, badge, chosen, hoverKey, accessible}: the automatic row (uuid "") then
    // each display.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY displaysChanged FINAL)
    // The tile or row under the pointer ("auto" for the automatic row, else a display's id); "" for
    // none.
    Q_PROPERTY(QString hovered READ hovered NOTIFY hoveredChanged FINAL)
    // The chosen display is not connected: the mouse's display is captured meanwhile.
    Q_PROPERTY(bool missing READ missing NOTIFY displaysChanged FINAL)
    Q_PROPERTY(QString missingNote READ missingNote CONSTANT FINAL)

public:
    // The map's size for the tiles (points).
    static constexpr QSizeF mapSize{260, 104};

    explicit DisplayPickerModel(AppModel& model, QObject* parent = nullptr);

    [[nodiscard]] QVariantList tiles() const;
    [[nodiscard]] double mapHeight() const;
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QString hovered() const { return m_hovered; }
    [[nodiscard]] bool missing() const { return m_model.isFullScreenDisplayMissing(); }
    [[nodiscard]] static QString missingNote() { return ViewRules::missingDisplayNote; }

    // The pointer enters a tile or row; leaves one (only the one lit goes dark: the next may already
    // have been entered); "" when the picker opens anew, its last hover ended unseen.
    Q_INVOKABLE void hover(const QString& key);
    Q_INVOKABLE void leave(const QString& key) {
        if (key == m_hovered)
            hover({});
    }
    // The choice: "" for the automatic row. The picker closes (chosen).
    Q_INVOKABLE void choose(const QString& uuid);

Q_SIGNALS:
    void displaysChanged();
    void hoveredChanged();
    void chosen();

private:
    // The displays' tiles, moved up to the map's top edge, and the map's height.
    struct Arrangement {
        QList<QRectF> tiles;
        double height = 0;
    };
    [[nodiscard]] Arrangement arrangement() const;

    AppModel& m_model;
    QString m_hovered;
};

} // namespace glintfold
