import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The file-name prefix: typing changes only the field; Return or leaving the field stores the
// cleaned prefix and shows it. After it, the rest of the first file name.
Row {
    id: control
    spacing: 4

    function commit() {
        field.text = Views.settings.commitPrefix(field.text)
    }

    TextField {
        id: field
        objectName: "prefixField"
        width: 130
        text: Views.settings.prefix
        font.pixelSize: 13
        selectByMouse: true
        Accessible.name: "파일 이름"
        Component.onCompleted: text = Views.settings.prefix
        onAccepted: control.commit()
        onActiveFocusChanged: if (!activeFocus) control.commit()
    }
    Text {
        objectName: "prefixSuffix"
        anchors.verticalCenter: parent.verticalCenter
        text: Views.settings.prefixSuffix
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.family: "monospace"
        color: Theme.secondaryText
    }
}
