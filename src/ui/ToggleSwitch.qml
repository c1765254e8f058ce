import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// An on/off switch in the program's accent colour.
Switch {
    id: control
    padding: 0
    implicitWidth: 38
    implicitHeight: 22
    // What the switch turns on and off, for a screen reader (it shows no text of its own).
    property string label
    property string detail
    Accessible.name: label
    Accessible.description: detail
    indicator: Rectangle {
        implicitWidth: 38
        implicitHeight: 22
        y: (control.height - height) / 2
        radius: 11
        color: control.checked ? Theme.accent
                               : Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.15)
        Behavior on color { ColorAnimation { duration: 120 } }
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            y: 2
            width: 18
            height: 18
            radius: 9
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.12)
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
        FocusRing { cornerRadius: 11; shown: control.visualFocus }
    }
    contentItem: null
}
