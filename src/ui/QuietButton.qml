import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The borderless button that only shows a soft background when hovered or pressed.
Button {
    id: control
    implicitWidth: Math.max(30, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 30
    leftPadding: 9
    rightPadding: 9
    hoverEnabled: true
    font.pixelSize: 13
    font.weight: Font.Medium

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? Theme.primaryText : Theme.tertiaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 8
        color: Theme.primaryText
        opacity: ButtonRules.quietFillOpacity(control.enabled, control.down, control.hovered)
    }
}
