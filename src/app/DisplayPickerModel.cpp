/*
 * Turns the model's displays and its chosen display into two lists: tiles for the map and rows for
 * the choices. A change of the display setting or of the displays arrives as displaysChanged,
 * which refills both lists from scratch. A choice goes to the model, and nothing is marked here:
 * the marks are worked out anew at the next refill.
 */
#include "DisplayPickerModel.h"

#include "DisplayArrangement.h"

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

const QString chosenSuffix = u", 선택됨"_s;

} // namespace

DisplayPickerModel::DisplayPickerModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    // The choice is a setting; the displays come and go.
    onSettings(model, SettingsField::fullScreenDisplay, this, &DisplayPickerModel::displaysChanged);
    connect(&model, &AppModel::displaysChanged, this, &DisplayPickerModel::displaysChanged);
    const auto refill = [this] {
        m_tiles.assign(tiles());
        m_rows.assign(rows());
    };
    // Connected in the constructor, so it runs ahead of listeners that connect later: they find
    // the lists already refilled.
    connect(this, &DisplayPickerModel::displaysChanged, this, refill);
    // No signal has come yet, so the first fill is made by hand.
    refill();
}

DisplayPickerModel::Arrangement DisplayPickerModel::arrangement() const {
    QList<QRectF> frames;
    for (const DisplayInfo& d : m_model.displays())
        frames.append(d.frame);
    // The height of 0 stands when there are no tiles; first() below needs at least one.
    Arrangement map{DisplayArrangement::tiles(frames, mapSize), 0};
    if (map.tiles.isEmpty())
        return map;
    // Moved up so that the highest tile touches the top; the map is as high as the tiles reach.
    double top = map.tiles.first().top(), bottom = map.tiles.first().bottom();
    for (const QRectF& t : std::as_const(map.tiles))
        top = std::min(top, t.top()), bottom = std::max(bottom, t.bottom());
    // With tiles reaching from y 20 to y 84, each moves up by 20 and the height becomes 64.
    for (QRectF& t : map.tiles)
        t.translate(0, -top);
    map.height = bottom - top;
    return map;
}

QList<DisplayTile> DisplayPickerModel::tiles() const {
    const QList<QRectF> frames = arrangement().tiles;
    const std::optional<DisplayInfo> chosen = m_model.fullScreenDisplay();
    QList<DisplayTile> tiles;
    // Frames and displays are paired by index, so the tiles must keep the displays' order; the
    // second bound keeps the index inside the displays.
    for (qsizetype i = 0; i < frames.size() && i < m_model.displays().size(); ++i) {
        const DisplayInfo& d = m_model.displays()[i];
        const bool isChosen = chosen && chosen->uuid == d.uuid;
        const QString help = ViewRules::displayDescription(d);
        tiles.append({d.uuid, d.number, frames[i], isChosen, help, isChosen ? help + chosenSuffix : help});
    }
    return tiles;
}

double DisplayPickerModel::mapHeight() const {
    return arrangement().height;
}

QList<DisplayChoice> DisplayPickerModel::rows() const {
    const std::optional<DisplayInfo> chosen = m_model.fullScreenDisplay();
    const auto row = [](const QString& uuid, const QString& title, const QString& detail,
                        const QString& badge, bool isChosen) {
        const QString label = title + u", "_s + detail;
        return DisplayChoice{uuid,
                             title,
                             detail,
                             badge,
                             isChosen,
                             uuid.isEmpty() ? u"auto"_s : uuid,
                             isChosen ? label + chosenSuffix : label};
    };
    // The automatic row has an empty uuid, which choose() turns back into "no display"; its hover
    // key is "auto", because an empty key means that nothing is lit.
    QList<DisplayChoice> rows{
        row({}, u"자동"_s, ViewRules::autoDisplay(m_model.tellsPointer()).detail, {}, !chosen)};
    for (const DisplayInfo& d : m_model.displays())
        rows.append(row(d.uuid, d.name, d.isMain ? d.sizeText() + u" · 주 디스플레이"_s : d.sizeText(),
                        QString::number(d.number), chosen && chosen->uuid == d.uuid));
    return rows;
}

void DisplayPickerModel::hover(const QString& key) {
    if (key == m_hovered)
        return;
    m_hovered = key;
    Q_EMIT hoveredChanged();
}

// Emits chosen even when the row picked was already the chosen one, so the picker closes either
// way.
void DisplayPickerModel::choose(const QString& uuid) {
    m_model.useFullScreen(uuid.isEmpty() ? std::nullopt : std::optional(uuid));
    Q_EMIT chosen();
}

} // namespace glintfold
