import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// A pop-up choice drawn lightly: the current text and a chevron on a soft rounded field.
ComboBox {
    id: control
    // What is chosen here, for a screen reader; the choice itself is the box's value.
    property string label
    property string detail
    Accessible.name: label
    // Qt 6.4 names a combo box by its text when accessibility comes on, over this binding: it is
    // bound again once the box is complete (the accessibility test reads the name).
    Component.onCompleted: Accessible.name = Qt.binding(() => control.label)
    Accessible.description: detail
    implicitWidth: Math.ceil(widest()) + leftPadding + rightPadding
    font.pixelSize: 12
    hoverEnabled: true
    leftPadding: 10
    rightPadding: 26

    // As wide as its longest choice, so the current one never gets cut.
    function widest() {
        let w = 0
        const choices = control.model
        for (let i = 0; choices && i < choices.length; ++i)
            w = Math.max(w, metrics.advanceWidth(choices[i]))
        return w
    }
    FontMetrics { id: metrics; font: control.font }

    indicator: Symbol {
        x: control.width - width - 9
        y: (control.height - height) / 2
        name: "chevron.down"
        size: 9
        color: Theme.secondaryText
    }
    contentItem: Text {
        text: control.displayText
        textFormat: Text.PlainText
        font: control.font
        color: Theme.primaryText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 28
        implicitWidth: 80
        radius: 7
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b,
                       control.pressed ? 0.12 : control.hovered ? 0.08 : 0.05)
        border.color: Theme.hairline
    }
    FocusRing { cornerRadius: 7; shown: control.visualFocus }
}
