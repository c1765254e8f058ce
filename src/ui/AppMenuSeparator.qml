import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The hairline between groups of an AppMenu.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    leftPadding: 10
    rightPadding: 10
    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.hairline
    }
}
