import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The library window; its view (grid, header, bars) comes with the library's own work.
ApplicationWindow {
    title: "Glintfold"
    width: 1040
    height: 680
    minimumWidth: 860
    minimumHeight: 540
    color: Theme.windowBackground
    menuBar: MainMenu {}
}
