import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

ApplicationWindow {
    id: window
    title: "Glintfold"
    width: 1040
    height: 680
    minimumWidth: 860
    minimumHeight: 540
    color: Theme.windowBackground
    menuBar: MainMenu {}

    LibraryView {
        objectName: "libraryView"
        anchors.fill: parent
    }

    // The preview's backdrop goes over the menu bar too (the bar lies outside the window's content),
    // so nothing stays bright around the picture; a click there closes the preview as the rest does.
    Rectangle {
        objectName: "menuBarBackdrop"
        parent: window.menuBar
        anchors.fill: parent
        z: 100
        color: Qt.rgba(0, 0, 0, 0.86)
        opacity: Views.preview.shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        MouseArea {
            anchors.fill: parent
            enabled: Views.preview.shown
            acceptedButtons: Qt.LeftButton | Qt.RightButton // qmllint disable compiler
            onClicked: Views.preview.close()
        }
    }
}
