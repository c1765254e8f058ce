import QtQuick

// A small badge with a key combination, e.g. on the capture button.
Rectangle {
    id: cap
    property string text
    property bool accentBackdrop: false

    implicitWidth: Math.max(22, label.implicitWidth + 12)
    implicitHeight: 18
    radius: 5
    color: accentBackdrop ? Qt.rgba(1, 1, 1, 0.22)
                    : Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.08)

    Text {
        id: label
        anchors.centerIn: parent
        text: cap.text
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: cap.accentBackdrop ? "white" : Theme.primaryText
    }
}
