import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

ApplicationWindow {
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
}
