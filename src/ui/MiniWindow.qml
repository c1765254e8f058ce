import QtQuick
import QtQuick.Window

// The compact panel at the top right; its view comes with the mini window's own work.
Window {
    title: "Glintfold"
    width: 378
    height: 60
    minimumWidth: 378
    maximumWidth: 378
    minimumHeight: 60
    maximumHeight: 60
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.windowBackground
        border.color: Theme.hairline
    }
}
