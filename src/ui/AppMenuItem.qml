import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// An entry of an AppMenu: a check mark where it is checked, its text, and its shortcut on the right;
// lit in the accent colour under the pointer or the keyboard. A destructive entry reads in red.
MenuItem {
    id: item
    property bool destructive: false
    // The shortcut shown; an action's own shortcut by default.
    property string shortcutText: item.action ? MenuRules.shortcutText(item.action.shortcut) : ""
    readonly property color labelColor: !item.enabled ? Theme.tertiaryText
                                      : item.highlighted ? "white"
                                      : item.destructive ? Theme.destructive : Theme.primaryText
    readonly property real hintRoom: item.shortcutText ? hintMetrics.advanceWidth + 28 : 0

    implicitHeight: visible ? 26 : 0
    leftPadding: 24
    rightPadding: 12
    font.pixelSize: 13

    TextMetrics { id: labelMetrics; font: item.font; text: item.text }
    TextMetrics { id: hintMetrics; font.pixelSize: 12; text: item.shortcutText }

    indicator: Symbol {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: item.checked
        name: "object-select"
        size: 10
        color: item.labelColor
    }
    arrow: null

    contentItem: Item {
        implicitWidth: Math.ceil(labelMetrics.advanceWidth) + item.hintRoom
        implicitHeight: 16
        Text {
            objectName: "menuItemLabel"
            width: parent.width - item.hintRoom
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: item.font
            color: item.labelColor
        }
        Text {
            objectName: "shortcutHint"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: item.shortcutText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: !item.enabled ? Theme.quaternaryText
                 : item.highlighted ? Qt.rgba(1, 1, 1, 0.85) : Theme.secondaryText
        }
    }

    background: Rectangle {
        implicitWidth: 200
        radius: 5
        color: item.highlighted && item.enabled ? Theme.accent : "transparent"
    }
}
