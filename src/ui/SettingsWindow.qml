import QtQuick
import QtQuick.Window

// The settings window; its sections come with the settings' own work.
Window {
    title: "Glintfold 설정"
    width: 520
    height: 420
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog
    color: Theme.windowBackground
}
