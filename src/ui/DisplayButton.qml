import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The header's display choice for full-screen captures: opens the picker below it.
QuietButton {
    id: button
    property bool isPicking: false
    // The long label when it fits the width the header leaves, else the short one.
    property real available: implicitWidth
    // The long text with the symbols, their gaps and the padding.
    readonly property real longWidth: longMetrics.width + 14 + 9 + 10 + 18
    readonly property bool useLong: longWidth <= available

    TextMetrics { id: longMetrics; font: button.font; text: Views.header.displayLongText }
    symbol: "video-display"
    text: useLong ? Views.header.displayLongText : Views.header.displayShortText
    trailingSymbol: "pan-down"
    help: Views.header.displayHelp
    implicitWidth: longWidth
    onClicked: isPicking = !isPicking

    Popup {
        id: popover
        objectName: "displayPopover"
        visible: button.isPicking
        y: button.height + 6
        x: (button.width - width) / 2
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent // qmllint disable compiler
        onClosed: button.isPicking = false
        background: Rectangle {
            radius: 10
            color: Theme.windowBackground
            border.color: Theme.hairline
        }
        contentItem: DisplayPicker { objectName: "displayPicker" }
    }
    Connections {
        target: Views.picker
        function onChosen() { button.isPicking = false }
    }
}
