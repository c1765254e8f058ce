import QtQuick
import Glintfold.Ui

// The keyboard's mark on a control: a ring just outside its rounded shape, shown while the keyboard
// (Tab, arrows) put the focus there, never for a click.
Rectangle {
    objectName: "focusRing"
    property real cornerRadius: 8
    property bool shown: false
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: shown
    z: 10
}
