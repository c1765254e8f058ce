import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The borderless button that only shows a soft background when hovered or pressed: a symbol, a text,
// or both; `trailingSymbol` adds a small mark after the text (a menu's chevron).
Button {
    id: control
    property string symbol
    property real symbolSize: 14
    property string trailingSymbol
    property string help
    // The tooltip in a window of its own (in the mini strip).
    property bool tipInWindow: false
    property bool monospacedDigits: false
    property color contentColor: enabled ? Theme.primaryText : Theme.tertiaryText
    property color fillColor: Theme.primaryText

    implicitWidth: Math.max(30, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 30
    leftPadding: 9
    rightPadding: 9
    hoverEnabled: true
    font.pixelSize: 13
    font.weight: Font.Medium
    ToolTip.text: help
    ToolTip.visible: help !== "" && hovered && !tipInWindow
    ToolTip.delay: 600
    // Named by what it shows, as a user who reads it or says it to a voice control knows it; the
    // help (a shortcut, what it does) is its description. A symbol alone is named by its help.
    Accessible.name: text !== "" ? text : help
    Accessible.description: text !== "" ? help : ""

    WindowToolTip { target: control; text: control.help; active: control.tipInWindow && control.hovered }

    contentItem: Row {
        spacing: 5
        Symbol {
            visible: control.symbol !== ""
            name: control.symbol
            size: control.symbolSize
            color: control.contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: control.text !== ""
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Symbol {
            visible: control.trailingSymbol !== ""
            name: control.trailingSymbol
            size: 9
            color: Theme.secondaryText
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        implicitWidth: 30
        implicitHeight: 30
        radius: 8
        color: control.fillColor
        opacity: ButtonRules.quietFillOpacity(control.enabled, control.down, control.hovered)
    }
    FocusRing { cornerRadius: 8; shown: control.visualFocus }
}
