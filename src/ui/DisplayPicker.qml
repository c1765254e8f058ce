import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The miniature of the desktop with one tile per display, and the rows of the choices: automatic
// first, then every display. Every choice goes through the model, which closes the popover.
Column {
    id: picker
    readonly property string hovered: Views.picker.hovered

    width: 288
    padding: 14
    spacing: 10

    // A popover opened anew starts with nothing under the pointer: its last hover ended unseen, with
    // the popover closing under it.
    onVisibleChanged: if (visible) Views.picker.hover("")

    Text {
        text: "전체 화면으로 캡처할 디스플레이"
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.primaryText
    }
    Item {
        objectName: "arrangementMap"
        width: 260
        height: Views.picker.mapHeight
        Repeater {
            model: Views.picker.tiles
            delegate: Item {
                id: tile
                objectName: "tile"
                required property string uuid
                required property int number
                required property rect frame
                required property bool chosen
                required property string help
                required property string accessible
                x: frame.x
                y: frame.y
                width: frame.width
                height: frame.height
                Rectangle {
                    x: 2
                    y: 2
                    width: Math.max(1, tile.width - 4)
                    height: Math.max(1, tile.height - 4)
                    radius: 5
                    color: tile.chosen ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
                                       : Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b,
                                                 Views.picker.hovered === tile.uuid ? 0.12 : 0.06)
                    border.color: tile.chosen ? Theme.accent : Theme.hairline
                    border.width: tile.chosen ? 2 : 1
                    Text {
                        anchors.centerIn: parent
                        text: tile.number
                        font.pixelSize: 15
                        font.bold: true
                        color: tile.chosen ? Theme.accent : Theme.secondaryText
                    }
                    MouseArea {
                        id: tileArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: Views.picker.hover(tile.uuid)
                        onExited: Views.picker.leave(tile.uuid)
                        onClicked: Views.picker.choose(tile.uuid)
                    }
                    // A tooltip of each tile's own: the window's shared one, handed from one tile
                    // straight to the next, was hidden by the first tile's exit.
                    ToolTip {
                        objectName: "tileTip"
                        text: tile.help
                        visible: tileArea.containsMouse
                        delay: 600
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: tile.accessible
                }
            }
        }
    }
    Column {
        spacing: 2
        Repeater {
            model: Views.picker.rows
            delegate: Rectangle {
                id: row
                objectName: "pickerRow"
                required property string uuid
                required property string title
                required property string detail
                required property string badge
                required property bool chosen
                required property string hoverKey
                required property string accessible
                width: 260
                height: 38
                radius: 7
                color: Views.picker.hovered === hoverKey
                       ? Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.07) : "transparent"
                Accessible.role: Accessible.Button
                Accessible.name: accessible
                Row {
                    x: 6
                    spacing: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        width: 20
                        height: 20
                        radius: 5
                        anchors.verticalCenter: parent.verticalCenter
                        color: row.chosen ? Theme.accent
                                          : Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.08)
                        Symbol {
                            anchors.centerIn: parent
                            visible: row.badge === ""
                            name: "pointer"
                            size: 11
                            color: row.chosen ? "white" : Theme.secondaryText
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: row.badge !== ""
                            text: row.badge
                            font.pixelSize: 11
                            font.bold: true
                            color: row.chosen ? "white" : Theme.secondaryText
                        }
                    }
                    Column {
                        spacing: 1
                        width: 260 - 12 - 20 - 8 - 6 - 10 - 8
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            text: row.title
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.primaryText
                        }
                        Text {
                            width: parent.width
                            text: row.detail
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.pixelSize: 11
                            color: Theme.secondaryText
                        }
                    }
                }
                Symbol {
                    objectName: "checkmark"
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    name: "object-select"
                    size: 10
                    color: Theme.accent
                    opacity: row.chosen ? 1 : 0
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: Views.picker.hover(row.hoverKey)
                    onExited: Views.picker.leave(row.hoverKey)
                    onClicked: Views.picker.choose(row.uuid)
                }
            }
        }
    }
    Text {
        objectName: "missingNote"
        visible: Views.picker.missing
        width: 260
        wrapMode: Text.Wrap
        text: Views.picker.missingNote
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.secondaryText
    }
}
