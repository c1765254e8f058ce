import QtQuick
import Glintfold.Ui

// A tooltip in a window of its own, after the usual pause, for items in a window too small to hold
// one (the mini strip); `active` while the pointer is over the target.
Timer {
    property Item target
    property string text
    property bool active: false

    interval: 600
    onActiveChanged: {
        if (active && text !== "") {
            restart()
        } else {
            stop()
            Windows.hideToolTip()
        }
    }
    onTriggered: Windows.showToolTip(text, target)
}
