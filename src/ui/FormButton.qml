import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The default push button of forms, bars and banners: the text on a soft rounded field.
Button {
    id: control
    font.pixelSize: 12
    hoverEnabled: true
    leftPadding: 12
    rightPadding: 12
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? Theme.primaryText : Theme.tertiaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 28
        implicitWidth: 60
        radius: 7
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b,
                       control.down ? 0.14 : control.hovered ? 0.09 : 0.05)
        border.color: Theme.hairline
    }
    FocusRing { cornerRadius: 7; shown: control.visualFocus }
}
