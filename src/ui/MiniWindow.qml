import QtQuick
import QtQuick.Window
import Glintfold.Ui

// The compact strip that stands in for the library: the latest capture, the count, the capture
// button, expand and quit. Shown, it does not take the keyboard from the window in use; clicked or
// switched to, it does (without a tray it is the program's only window). Drag it anywhere to move it.
Window {
    id: window
    title: "Glintfold"
    // 378 wide, wider when a longer hotkey on the capture button needs it (the quit button stays).
    readonly property int stripWidth: Math.max(378, Math.ceil(20 + 58 + info.width + captureButton.width
                                                              + expandButton.width + quitButton.width + 10 * 5 + 4))
    width: stripWidth
    height: 60
    minimumWidth: stripWidth
    maximumWidth: stripWidth
    minimumHeight: 60
    maximumHeight: 60
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint // qmllint disable compiler
    color: "transparent"

    Rectangle {
        id: strip
        objectName: "miniView"
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(Theme.windowBackground.r, Theme.windowBackground.g, Theme.windowBackground.b, 0.96)
        border.color: Theme.hairline

        DragHandler {
            target: null
            onActiveChanged: if (active) window.startSystemMove()
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: Windows.showMiniMenu()
        }

        Row {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 10

            Rectangle {
                id: latestTile
                objectName: "latestTile"
                width: 58
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                radius: 7
                color: Theme.cardBackground
                ThumbnailView {
                    objectName: "latestThumbnail"
                    anchors.fill: parent
                    anchors.margins: 1
                    cornerRadius: latestTile.radius - anchors.margins
                    visible: Views.latestPath !== ""
                    path: Views.latestPath
                    maxPixel: 640
                }
                Symbol {
                    anchors.centerIn: parent
                    visible: Views.latestPath === ""
                    name: "viewfinder"
                    size: 16
                    color: Theme.tertiaryText
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    color: "transparent"
                    border.color: Theme.hairline
                }
            }
            Column {
                id: info
                spacing: 2
                anchors.verticalCenter: parent.verticalCenter
                HoverHandler { id: infoHover }
                WindowToolTip { target: info; text: Views.header.exclusionExplanation; active: infoHover.hovered }
                Text {
                    objectName: "miniCount"
                    text: Views.count + "장"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    color: Theme.primaryText
                }
                Row {
                    spacing: 4
                    Symbol { name: "view-conceal"; size: 11; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: "캡처에 찍히지 않음"
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Theme.secondaryText
                    }
                }
            }
            Item {
                width: Math.max(4, strip.width - 20 - 58 - info.width - captureButton.width - expandButton.width
                                   - quitButton.width - 10 * 5)
                height: 1
            }
            PrimaryButton {
                id: captureButton
                objectName: "miniCapture"
                tipInWindow: true
                anchors.verticalCenter: parent.verticalCenter
                symbol: "camera-photo"
                keyText: Views.header.hotkeyText
                help: "지금 캡처 (" + Views.header.hotkeyText + ")"
                onClicked: Views.header.captureNow()
            }
            QuietButton {
                id: expandButton
                objectName: "miniExpand"
                tipInWindow: true
                anchors.verticalCenter: parent.verticalCenter
                symbol: "view-fullscreen"
                help: "보관함 펼치기"
                onClicked: Windows.expand()
            }
            QuietButton {
                id: quitButton
                objectName: "miniQuit"
                tipInWindow: true
                anchors.verticalCenter: parent.verticalCenter
                symbol: "system-shutdown"
                help: "Glintfold 종료"
                onClicked: Windows.quit()
            }
        }
    }
}
