import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The main menu of the library and settings windows. Shortcuts use Ctrl where the menu of the
// original platform uses ⌘.
MenuBar {
    Menu {
        title: "Glintfold"
        Action { text: "설정…"; shortcut: "Ctrl+,"; onTriggered: mainMenu.openSettings() }
        MenuSeparator {}
        Action { text: "Glintfold 가리기"; shortcut: "Ctrl+H"; onTriggered: mainMenu.hideApplication() }
        MenuSeparator {}
        Action { text: "Glintfold 종료"; shortcut: "Ctrl+Q"; onTriggered: mainMenu.quit() }
    }
    Menu {
        title: "편집"
        Action { text: "오려두기"; shortcut: StandardKey.Cut; onTriggered: mainMenu.editCommand("cut") }
        Action { text: "복사하기"; shortcut: StandardKey.Copy; onTriggered: mainMenu.editCommand("copy") }
        Action { text: "붙여넣기"; shortcut: StandardKey.Paste; onTriggered: mainMenu.editCommand("paste") }
        Action { text: "모두 선택"; shortcut: "Ctrl+A"; onTriggered: mainMenu.selectAllItems() }
        MenuSeparator {}
        Action { text: "휴지통으로 이동"; shortcut: "Ctrl+Backspace"; onTriggered: mainMenu.trashSelection() }
    }
    Menu {
        title: "윈도우"
        Action { text: "닫기"; shortcut: "Ctrl+W"; onTriggered: mainMenu.closeWindow() }
        Action { text: "최소화"; shortcut: "Ctrl+M"; onTriggered: mainMenu.minimizeWindow() }
        MenuSeparator {}
        Action { text: "캡처 보관함"; shortcut: "Ctrl+0"; onTriggered: mainMenu.openLibrary() }
    }
}
