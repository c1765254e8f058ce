import QtQuick
import QtQuick.Window

// The library window; its view (grid, header, bars) comes with the library's own work.
Window {
    title: "Glintfold"
    width: 1040
    height: 680
    minimumWidth: 860
    minimumHeight: 540
    color: Theme.windowBackground
}
