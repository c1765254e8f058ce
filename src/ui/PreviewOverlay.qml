import QtQuick
import Glintfold.Ui

// The large preview over the whole library window: the capture on a dark backdrop, its position and
// name, close, and previous / next by buttons and the arrow keys. Dragging over the capture selects
// its words for "텍스트 복사"; clicking anywhere but a button closes it (a click on the capture first
// clears a selection).
Item {
    id: overlay
    // The preview takes the keyboard while it is open, so that ←/→ step even when the search field
    // had it (a text field keeps the arrow keys for itself), and gives it back as it closes, unless
    // the user has put it elsewhere meanwhile.
    property Item focusBefore: null
    property bool open: false
    Connections {
        target: Views.preview
        function onChanged() {
            if (Views.preview.shown === overlay.open)
                return // another picture in the open preview
            // Where the keyboard was is taken before opening, which sets the window behind aside.
            if (Views.preview.shown)
                overlay.focusBefore = overlay.Window.activeFocusItem
            overlay.open = Views.preview.shown
            if (overlay.open) {
                overlay.forceActiveFocus()
            } else {
                if (overlay.focusBefore)
                    overlay.focusBefore.forceActiveFocus()
                overlay.focusBefore = null
            }
        }
    }
    // The user put the keyboard elsewhere while the preview was open: it stays there.
    onActiveFocusChanged: if (!activeFocus && open && Views.preview.shown) focusBefore = null

    MouseArea {
        objectName: "backdrop"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton // qmllint disable compiler
        onClicked: Views.preview.close()
        onWheel: wheel => wheel.accepted = true // the grid below stays put
    }
    // Dark enough that nothing of the window behind reads through (its title and buttons would
    // stand among the preview's own).
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.94)
    }
    ThumbnailView {
        id: picture
        objectName: "previewImage"
        Accessible.role: Accessible.Graphic
        Accessible.name: Views.preview.name
        Accessible.description: Views.preview.canCopyText ? "텍스트 복사(Ctrl+Shift+C)로 글자를 가져올 수 있습니다" : ""
        anchors.fill: parent
        anchors.leftMargin: 64
        anchors.rightMargin: 64
        anchors.topMargin: 52
        anchors.bottomMargin: 24
        path: Views.preview.path
        maxPixel: 3200
        // The backdrop is dark in either appearance.
        placeholderColor: Qt.rgba(1, 1, 1, 0.35)
    }
    // The words the search found, marked over the picture.
    Item {
        objectName: "previewMatches"
        x: picture.x + picture.pictureRect.x
        y: picture.y + picture.pictureRect.y
        width: picture.pictureRect.width
        height: picture.pictureRect.height
        visible: picture.loaded
        Repeater {
            model: Views.preview.matches
            Rectangle {
                required property rect modelData
                x: modelData.x * parent.width - 2
                y: modelData.y * parent.height - 2
                width: modelData.width * parent.width + 4
                height: modelData.height * parent.height + 4
                radius: 3
                color: Qt.rgba(1.0, 0.72, 0.0, 0.35)
                border.width: 2
                border.color: Theme.yellow
            }
        }
    }
    // The words picked by dragging over the picture, as text is selected: a click clears them, or
    // closes the preview where none are picked.
    Item {
        objectName: "previewSelection"
        x: picture.x + picture.pictureRect.x
        y: picture.y + picture.pictureRect.y
        width: picture.pictureRect.width
        height: picture.pictureRect.height
        visible: picture.loaded
        Repeater {
            model: Views.preview.selection
            Rectangle {
                objectName: "selectedWord"
                required property rect modelData
                x: modelData.x * parent.width - 1
                y: modelData.y * parent.height - 1
                width: modelData.width * parent.width + 2
                height: modelData.height * parent.height + 2
                radius: 2
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)
            }
        }
        MouseArea {
            objectName: "textSelector"
            anchors.fill: parent
            enabled: Views.preview.canCopyText
            preventStealing: true
            cursorShape: Qt.IBeamCursor
            property point pressedAt
            property bool selecting: false
            onPressed: mouse => {
                pressedAt = Qt.point(mouse.x, mouse.y)
                selecting = false
            }
            onPositionChanged: mouse => {
                if (!selecting && Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) < 6)
                    return
                selecting = true
                Views.preview.select(Qt.point(pressedAt.x / width, pressedAt.y / height),
                                     Qt.point(mouse.x / width, mouse.y / height))
            }
            onClicked: {
                if (selecting)
                    return
                if (Views.preview.hasSelection)
                    Views.preview.clearSelection()
                else
                    Views.preview.close()
            }
        }
    }
    Item {
        id: topBar
        width: parent.width
        height: 52
        // The header's row lies right under this one: none of it shows here.
        Rectangle {
            anchors.fill: parent
            color: "black"
        }
        Row {
            // Read as one line, as it is seen: "2 / 30 capture-0002.png".
            Accessible.role: Accessible.StaticText
            Accessible.name: Views.preview.position + " " + Views.preview.name
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                objectName: "previewPosition"
                text: Views.preview.position
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.6)
            }
            Text {
                objectName: "previewName"
                width: Math.min(implicitWidth, topBar.width - 160)
                text: Views.preview.name
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: 13
                font.weight: Font.Medium
                color: "white"
            }
        }
        QuietButton {
            objectName: "previewCopyText"
            visible: Views.preview.canCopyText
            anchors.right: closeButton.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            symbol: "edit-copy"
            contentColor: "white"
            fillColor: "white"
            help: (Views.preview.hasSelection ? "선택한 글자 복사" : "텍스트 복사") + " (Ctrl+Shift+C)"
            Accessible.name: Views.preview.hasSelection ? "선택한 글자 복사" : "텍스트 복사"
            onClicked: Views.preview.copyText()
        }
        QuietButton {
            id: closeButton
            objectName: "previewClose"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            symbol: "window-close"
            contentColor: "white"
            fillColor: "white"
            help: "닫기"
            onClicked: Views.preview.close()
        }
    }
    QuietButton {
        objectName: "previewBack"
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        symbol: "pan-start"
        symbolSize: 18
        contentColor: enabled ? "white" : Qt.rgba(1, 1, 1, 0.3)
        fillColor: "white"
        enabled: Views.preview.canStepBack
        Accessible.name: "이전"
        onClicked: Views.preview.step(-1)
    }
    QuietButton {
        objectName: "previewForward"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        symbol: "pan-end"
        symbolSize: 18
        contentColor: enabled ? "white" : Qt.rgba(1, 1, 1, 0.3)
        fillColor: "white"
        enabled: Views.preview.canStepForward
        Accessible.name: "다음"
        onClicked: Views.preview.step(1)
    }
    // The library's notice, over the preview too: what "텍스트 복사" did is seen where it was asked.
    NoticeBar {
        objectName: "previewNotice"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        opacity: Views.notice.shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }
    Shortcut { sequence: "Esc"; enabled: overlay.visible; onActivated: Views.preview.close() }
    Shortcut { sequence: "Ctrl+Shift+C"; enabled: overlay.visible && Views.preview.canCopyText; onActivated: Views.preview.copyText() }
    Shortcut { sequence: "Left"; enabled: overlay.visible && Views.preview.canStepBack; onActivated: Views.preview.step(-1) }
    Shortcut { sequence: "Right"; enabled: overlay.visible && Views.preview.canStepForward; onActivated: Views.preview.step(1) }
}
