import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The filled accent button for a view's main action.
Button {
    id: control
    implicitHeight: 30
    leftPadding: 14
    rightPadding: 14
    font.pixelSize: 13
    font.weight: Font.DemiBold
    scale: down ? 0.97 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 8
        color: Theme.accent
        opacity: ButtonRules.primaryFillOpacity(control.enabled, control.down)
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
}
