#pragma once

#include "AppModel.h"
#include "ValueListModel.h"
#include "ViewRules.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QRectF>

namespace glintfold {

// One display's tile on the picker's map: where it lies (points, the highest touching the top), its
// number, whether it is the chosen one, its tooltip and its name for assistive technology.
struct DisplayTile {
    Q_GADGET
    Q_PROPERTY(QString uuid MEMBER uuid)
    Q_PROPERTY(int number MEMBER number)
    Q_PROPERTY(QRectF frame MEMBER frame)
    Q_PROPERTY(bool chosen MEMBER chosen)
    Q_PROPERTY(QString help MEMBER help)
    Q_PROPERTY(QString accessible MEMBER accessible)

public:
    QString uuid;
    int number = 0;
    QRectF frame;
    bool chosen = false;
    QString help;
    QString accessible;
    friend bool operator==(const DisplayTile&, const DisplayTile&) = default;
};

// One row of the picker's choices: the automatic one (no uuid, no badge), then each display.
// `hoverKey` lights the row and its tile together ("auto" for the automatic row).
struct DisplayChoice {
    Q_GADGET
    Q_PROPERTY(QString uuid MEMBER uuid)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(bool chosen MEMBER chosen)
    Q_PROPERTY(QString hoverKey MEMBER hoverKey)
    Q_PROPERTY(QString accessible MEMBER accessible)

public:
    QString uuid;
    QString title;
    QString detail;
    QString badge;
    bool chosen = false;
    QString hoverKey;
    QString accessible;
    friend bool operator==(const DisplayChoice&, const DisplayChoice&) = default;
};

// The display picker of the header's display button: a map of the displays as the desktop arranges
// them, one tile each, and the rows of the choices (automatic first). A choice goes to the model and
// closes the picker; the tile or row under the pointer is kept here, so that a row and its tile
// light together.
class DisplayPickerModel final : public QObject {
    Q_OBJECT
    // The map's tiles (DisplayTile), one per display.
    Q_PROPERTY(QAbstractItemModel* tiles READ tilesModel CONSTANT FINAL)
    Q_PROPERTY(double mapHeight READ mapHeight NOTIFY displaysChanged FINAL)
    // The rows of the choices (DisplayChoice): the automatic row, then each display.
    Q_PROPERTY(QAbstractItemModel* rows READ rowsModel CONSTANT FINAL)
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

    [[nodiscard]] QList<DisplayTile> tiles() const;
    [[nodiscard]] double mapHeight() const;
    [[nodiscard]] QList<DisplayChoice> rows() const;
    [[nodiscard]] QAbstractItemModel* tilesModel() { return &m_tiles; }
    [[nodiscard]] QAbstractItemModel* rowsModel() { return &m_rows; }
    [[nodiscard]] QString hovered() const { return m_hovered; }
    [[nodiscard]] bool missing() const { return m_model.isFullScreenDisplayMissing(); }
    [[nodiscard]] QString missingNote() const {
        return ViewRules::missingDisplayNote(m_model.tellsPointer());
    }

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
    ValueListModel m_tiles{DisplayTile::staticMetaObject};
    ValueListModel m_rows{DisplayChoice::staticMetaObject};
};

} // namespace glintfold
