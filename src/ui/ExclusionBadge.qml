import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The capsule telling that the program's windows never appear in a capture. It takes the first of
// its three forms that fits the width it is given: long text, short text, symbol alone.
Item {
    id: badge
    readonly property string explanation: Views.header.exclusionExplanation
    // Around the text: the symbol and its gap, and the padding on both sides.
    readonly property real chrome: 16 + 18
    readonly property real idealWidth: longMetrics.width + chrome
    readonly property int variant: Views.header.badgeVariant(width, idealWidth, shortMetrics.width + chrome)

    implicitWidth: idealWidth
    implicitHeight: 22
    Accessible.name: explanation
    Accessible.role: Accessible.StaticText

    TextMetrics { id: longMetrics; font: label.font; text: "캡처에 찍히지 않는 창" }
    TextMetrics { id: shortMetrics; font: label.font; text: "캡처 제외" }

    Rectangle {
        height: 22
        width: row.implicitWidth + 18
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        radius: 11
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.06)
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            Symbol { name: "view-conceal"; size: 12; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text {
                id: label
                visible: badge.variant < 2
                text: badge.variant === 0 ? "캡처에 찍히지 않는 창" : "캡처 제외"
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.secondaryText
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        HoverHandler { id: hover }
        ToolTip.text: badge.explanation
        ToolTip.visible: hover.hovered
        ToolTip.delay: 600
    }
}
