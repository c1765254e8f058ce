import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// Records one hotkey from the keyboard: click, then press the combination. While it records every
// key press is its own (window shortcuts included), so nothing else reacts; Escape alone cancels.
Row {
    id: control
    property HotkeyRecorder recorder
    // Which hotkey this is, for a screen reader: "단축키, F1" rather than a bare "F1".
    property string label
    property string detail
    spacing: 8

    // The keyboard's place in the window, without starting a recording.
    function takeFocus() {
        button.forceActiveFocus(Qt.OtherFocusReason)
    }

    Text {
        objectName: "recorderHint"
        visible: control.recorder.recording
        anchors.verticalCenter: parent.verticalCenter
        text: control.recorder.hint
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: control.recorder.rejected !== "" ? Theme.orange : Theme.secondaryText
    }
    Button {
        id: button
        objectName: "recorderButton"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: Math.max(96, implicitContentWidth + leftPadding + rightPadding)
        text: control.recorder.buttonText
        font.pixelSize: 13
        font.weight: Font.DemiBold
        Accessible.name: control.label !== "" ? control.label + ", " + text : text
        // Qt 6.4 names a button by its text whenever the text changes, over this binding: it is
        // bound again once the button is complete (the accessibility test reads the name).
        Component.onCompleted: Accessible.name = Qt.binding(() => control.label !== "" ? control.label + ", " + text : text)
        Accessible.description: control.recorder.recording ? control.recorder.hint : control.detail
        onClicked: {
            control.recorder.toggle()
            if (control.recorder.recording)
                button.forceActiveFocus()
        }
        Keys.onShortcutOverride: event => event.accepted = control.recorder.recording
        Keys.onPressed: event => {
            if (control.recorder.recording)
                event.accepted = control.recorder.handleKeyEvent(event.nativeScanCode, event.key, event.modifiers)
        }
        onActiveFocusChanged: if (!activeFocus) control.recorder.stop()
        background: Rectangle {
            implicitHeight: 28
            radius: 6
            color: control.recorder.recording ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
                                              : Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b,
                                                        button.down ? 0.14 : 0.07)
            border.color: control.recorder.recording ? Theme.accent : Theme.hairline
        }
        contentItem: Text {
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: control.recorder.recording ? Theme.accent : Theme.primaryText
        }
        FocusRing { cornerRadius: 6; shown: button.visualFocus }
    }
}
