import QtQuick
import Glintfold.Ui

// One tile of the library grid: the thumbnail on a rounded card with its number, the file name under
// it, and the looks of selection, hovering and being dragged. Clicks and drags are the grid's.
Item {
    id: cell
    property string captureId
    property string path
    property string stamp
    property int number
    property bool isSelected
    property bool isDragging
    property real pictureHeight: 125
    property bool hovering: false
    property bool hasKeyboard: false

    implicitHeight: pictureHeight + 7 + name.implicitHeight
    opacity: isDragging ? 0.35 : 1
    scale: hovering && !isDragging ? 1.015 : 1
    Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
    Accessible.ignored: true // the grid's slot speaks for it

    // A soft shadow under the card: a few widening, fading layers stand in for a blur (radius 4, or 9
    // while hovered, dropped 2 or 4 points).
    component ShadowLayer: Rectangle {
        property int level
        property bool lifted
        property real cardWidth
        property real cardHeight
        readonly property real spread: (lifted ? 2.2 : 1) * level
        x: -spread
        y: (lifted ? 4 : 2) - spread + level * 0.5
        width: cardWidth + 2 * spread
        height: cardHeight + 2 * spread
        radius: 10 + spread
        color: "black"
        opacity: (lifted ? 0.18 : 0.08) * (4 - level) / 10
        Behavior on y { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
        Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
    }
    ShadowLayer { level: 0; lifted: cell.hovering; cardWidth: cell.width; cardHeight: cell.pictureHeight }
    ShadowLayer { level: 1; lifted: cell.hovering; cardWidth: cell.width; cardHeight: cell.pictureHeight }
    ShadowLayer { level: 2; lifted: cell.hovering; cardWidth: cell.width; cardHeight: cell.pictureHeight }
    ShadowLayer { level: 3; lifted: cell.hovering; cardWidth: cell.width; cardHeight: cell.pictureHeight }
    Rectangle {
        id: card
        objectName: "card"
        width: cell.width
        height: cell.pictureHeight
        radius: 10
        color: Theme.cardBackground
        ThumbnailView {
            objectName: "cellThumbnail"
            anchors.fill: parent
            anchors.margins: 1
            cornerRadius: card.radius - anchors.margins
            path: cell.path
            stamp: cell.stamp
            maxPixel: 640
        }
    }
    Rectangle {
        objectName: "border"
        anchors.fill: card
        radius: 10
        color: "transparent"
        border.width: cell.isSelected ? 3 : 1
        border.color: cell.isSelected ? Theme.accent : Theme.hairline
    }
    // The keyboard's place: a ring just outside the card, apart from the selection's border.
    Rectangle {
        objectName: "focusRing"
        visible: cell.hasKeyboard
        anchors.fill: card
        anchors.margins: -4
        radius: card.radius + 4
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
    }
    Rectangle {
        objectName: "numberBadge"
        x: 7
        y: 7
        width: Math.max(24, numberText.implicitWidth + 14)
        height: 20
        radius: 10
        // Unselected, a frosted capsule of the window's own grey, edged by a hairline: it stays
        // visible on a white page as on a dark one (of the card's white it vanished on white pages).
        color: cell.isSelected ? Theme.accent : Qt.rgba(Theme.windowBackground.r, Theme.windowBackground.g,
                                                          Theme.windowBackground.b, 0.9)
        border.width: cell.isSelected ? 0 : 1
        border.color: Theme.hairline
        Text {
            id: numberText
            anchors.centerIn: parent
            text: cell.number
            font.pixelSize: 11
            font.bold: true
            color: cell.isSelected ? "white" : Theme.primaryText
        }
    }
    Text {
        id: name
        objectName: "name"
        y: cell.pictureHeight + 7
        width: cell.width
        horizontalAlignment: Text.AlignHCenter
        text: cell.captureId
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font.pixelSize: 11
        font.weight: cell.isSelected ? Font.DemiBold : Font.Normal
        color: cell.isSelected ? Theme.primaryText : Theme.secondaryText
    }
}
