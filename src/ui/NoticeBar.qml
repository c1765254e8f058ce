import QtQuick
import QtQuick.Layouts
import Glintfold.Ui

// The model's current notice above the bottom bar, with open and reveal for a file it names.
Rectangle {
    id: bar
    implicitHeight: Math.max(28, row.implicitHeight) + 16
    color: Theme.cardBackground

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8
        Symbol {
            objectName: "noticeSymbol"
            name: Views.notice.isError ? "dialog-warning" : "emblem-ok"
            color: Views.notice.isError ? Theme.yellow : Theme.accent
            size: 15
            Layout.alignment: Qt.AlignVCenter
        }
        Text {
            objectName: "noticeText"
            text: Views.notice.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.primaryText
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        FormButton {
            objectName: "noticeUndo"
            visible: Views.notice.offersUndo
            text: "되돌리기"
            font.pixelSize: 11
            onClicked: Views.notice.undo()
        }
        FormButton {
            objectName: "noticeOpen"
            visible: Views.notice.hasFile
            text: "열기"
            font.pixelSize: 11
            onClicked: Views.notice.openFile()
        }
        FormButton {
            objectName: "noticeReveal"
            visible: Views.notice.hasFile
            text: "파일 관리자에서 보기"
            font.pixelSize: 11
            onClicked: Views.notice.revealFile()
        }
        QuietButton {
            objectName: "noticeClose"
            symbol: "window-close"
            symbolSize: 11
            contentColor: Theme.secondaryText
            help: "닫기"
            onClicked: Views.notice.dismiss()
        }
    }
}
