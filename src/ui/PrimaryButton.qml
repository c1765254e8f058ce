import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The filled accent button for a view's main action: an optional symbol, the text and an optional
// key cap, in white.
Button {
    id: control
    property string symbol
    property string keyText
    property int contentSpacing: 6
    property string help
    // The tooltip in a window of its own (in the mini strip).
    property bool tipInWindow: false
    property bool busy: false // a spinner in the symbol's place

    implicitHeight: 30
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: 14
    rightPadding: 14
    font.pixelSize: 13
    font.weight: Font.DemiBold
    scale: down ? 0.97 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    hoverEnabled: true
    ToolTip.text: help
    ToolTip.visible: help !== "" && hovered && !tipInWindow
    ToolTip.delay: 600
    // Named by what it shows, as a user who reads it or says it to a voice control knows it; the
    // help (a shortcut, what it does) is its description. A symbol alone is named by its help.
    Accessible.name: text !== "" ? text : help
    Accessible.description: text !== "" ? help : ""

    WindowToolTip { target: control; text: control.help; active: control.tipInWindow && control.hovered }

    contentItem: Row {
        spacing: control.contentSpacing
        Item {
            // the symbol's place holds a spinner when the button is busy
            visible: control.symbol !== "" || control.busy
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            Symbol { anchors.centerIn: parent; visible: !control.busy; name: control.symbol; color: "white"; size: 14 }
            Spinner { anchors.fill: parent; visible: control.busy; color: "white" }
        }
        Text {
            text: control.text
            visible: text !== ""
            textFormat: Text.PlainText
            font: control.font
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
        KeyCap {
            visible: control.keyText !== ""
            text: control.keyText
            accentBackdrop: true
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        implicitHeight: 30
        radius: 8
        color: Theme.accent
        opacity: ButtonRules.primaryFillOpacity(control.enabled, control.down, control.busy)
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    FocusRing { cornerRadius: 8; shown: control.visualFocus }
}
