import QtQuick
import Glintfold.Ui

// In place of the grid while the archive is empty: how to make the first capture, or what keeps the
// capture folder from being shown.
Item {
    id: empty
    readonly property bool blocked: Views.folderProblemTitle !== ""

    Column {
        anchors.centerIn: parent
        spacing: 14

        Item {
            objectName: "cardStack"
            width: 132 + 2 * 16 + 20
            height: 90 + 5 + 10 + 8
            anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                model: 3
                Item {
                    required property int index
                    readonly property int k: index - 1
                    width: 132
                    height: 90
                    x: (parent.width - width) / 2 + 16 * k
                    y: 5 * Math.abs(k)
                    rotation: 7 * k
                    Rectangle { // shadow
                        anchors.fill: parent
                        anchors.topMargin: 3
                        anchors.bottomMargin: -3
                        radius: 12
                        color: Qt.rgba(0, 0, 0, 0.08)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: Theme.cardBackground
                        border.color: Theme.hairline
                    }
                }
            }
            Symbol {
                x: (parent.width - width) / 2
                y: (90 - height) / 2
                name: "viewfinder"
                size: 34
                color: Theme.accent
            }
        }
        Text {
            objectName: "emptyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.blocked ? Views.folderProblemTitle : "아직 캡처가 없습니다"
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }
        Text {
            objectName: "folderProblem"
            visible: empty.blocked
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, empty.width - 60)
            horizontalAlignment: Text.AlignHCenter
            text: Views.folderProblemDetail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.secondaryText
        }
        Row {
            visible: !empty.blocked
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                text: "어느 화면에서든"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.secondaryText
                anchors.verticalCenter: parent.verticalCenter
            }
            KeyCap { objectName: "emptyKeyCap"; text: Views.header.hotkeyText; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "키를 누르면 여기에 차례로 쌓입니다."
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.secondaryText
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Row {
            visible: !empty.blocked
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 5
            Symbol { name: "view-conceal"; size: 12; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "이 창은 캡처에 찍히지 않으니 열어 둔 채로 캡처해도 됩니다."
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.secondaryText
            }
        }
        Item { // 6 points more above the button
            visible: !empty.blocked
            width: tryCapture.implicitWidth
            height: tryCapture.implicitHeight + 6
            anchors.horizontalCenter: parent.horizontalCenter
            PrimaryButton {
                id: tryCapture
                objectName: "tryCapture"
                y: 6
                symbol: "camera-photo"
                text: "지금 캡처해 보기"
                onClicked: Views.header.captureNow()
            }
        }
    }
}
