import QtQuick
import QtQuick.Layouts
import Glintfold.Ui

// The yellow strip shown while capturing is not allowed, with the way to allow it (again).
Rectangle {
    id: banner
    implicitHeight: row.implicitHeight + 18
    color: Qt.rgba(Theme.yellow.r, Theme.yellow.g, Theme.yellow.b, 0.12)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 10
        Symbol { name: "security-high"; size: 18; color: Theme.yellow; Layout.alignment: Qt.AlignVCenter }
        Column {
            spacing: 1
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            Text {
                objectName: "bannerTitle"
                text: Views.banner.title
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.primaryText
            }
            Text {
                objectName: "bannerText"
                width: parent.width
                text: Views.banner.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: Theme.secondaryText
            }
        }
        FormButton {
            objectName: "bannerButton"
            text: Views.banner.button
            Layout.alignment: Qt.AlignVCenter
            onClicked: Views.banner.act()
        }
    }
}
