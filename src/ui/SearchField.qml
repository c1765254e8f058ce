import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The library's search over the captures' recognised text. Typing filters after a short pause;
// Escape clears the field, then gives the keys back to the grid.
TextField {
    id: field
    objectName: "searchField"
    implicitWidth: 170
    implicitHeight: 28
    leftPadding: 28
    rightPadding: clearButton.visible ? 26 : 8
    font.pixelSize: 13
    placeholderText: "검색"
    placeholderTextColor: Theme.secondaryText
    color: Theme.primaryText
    selectByMouse: true
    text: Views.search.text
    Accessible.name: "캡처 글자 검색"
    ToolTip.text: "캡처 안의 글자로 찾습니다 (한국어와 영어)"
    ToolTip.visible: hovered && text.length === 0
    ToolTip.delay: 600
    hoverEnabled: true

    // The words go to the model once typing pauses: each search may read captures.
    Timer {
        id: pause
        interval: 250
        onTriggered: Views.search.text = field.text
    }
    onTextEdited: pause.restart()
    onAccepted: {
        pause.stop()
        Views.search.text = text
    }
    Keys.onEscapePressed: event => {
        if (text.length > 0) {
            pause.stop()
            text = ""
            Views.search.text = ""
        } else {
            focus = false
        }
        event.accepted = true
    }

    background: Rectangle {
        radius: 7
        color: Theme.cardBackground
        border.width: 1
        border.color: field.activeFocus ? Theme.accent : Theme.hairline
    }
    Symbol {
        name: "edit-find"
        size: 13
        color: Theme.secondaryText
        anchors.left: parent.left
        anchors.leftMargin: 9
        anchors.verticalCenter: parent.verticalCenter
    }
    AbstractButton {
        id: clearButton
        objectName: "searchClear"
        visible: field.text.length > 0
        width: 22
        height: 22
        anchors.right: parent.right
        anchors.rightMargin: 3
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        Accessible.name: "검색 지우기"
        onClicked: {
            pause.stop()
            field.text = ""
            Views.search.text = ""
        }
        contentItem: Symbol { name: "window-close"; size: 9; color: Theme.secondaryText }
        background: null
    }
}
