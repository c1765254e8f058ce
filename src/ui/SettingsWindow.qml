import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The settings window; its sections come with the settings' own work.
ApplicationWindow {
    title: "Glintfold 설정"
    width: 520
    height: 420
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog
    color: Theme.windowBackground
    menuBar: MainMenu {}
}
