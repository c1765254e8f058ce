import QtQuick
import Glintfold.Ui

// A titled group of settings rows on a card.
Column {
    id: section
    property string title
    default property alias rows: card.data
    width: parent ? parent.width : 500
    spacing: 6

    Text {
        objectName: "sectionTitle"
        x: 4
        Accessible.role: Accessible.Heading
        Accessible.name: section.title
        text: section.title
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.secondaryText
    }
    Rectangle {
        width: section.width
        height: card.implicitHeight + 8
        radius: 8
        color: Theme.cardBackground
        border.color: Theme.hairline
        Column {
            id: card
            y: 4
            x: 12
            width: parent.width - 24
        }
    }
}
