import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The main menu of the library and settings windows. Each menu shows the shortcuts of its commands.
// F10 opens the first menu, Alt and a menu's letter ("편집(E)": Alt+E) that menu; the arrows then
// move through the menus, as in the desktop's own programs.
MenuBar {
    id: bar

    function openMenu(index: int) {
        const entry = bar.itemAt(index) as MenuBarItem
        if (entry)
            entry.triggered() // the bar opens the entry's menu and follows the arrows from there
    }
    Shortcut {
        sequence: "F10"
        onActivated: bar.openMenu(0)
    }
    delegate: MenuBarItem {
        id: entry
        objectName: "menuBarItem"
        leftPadding: 10
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        font.pixelSize: 13
        contentItem: Text {
            // The title's mnemonic shown as the desktop's Korean programs show it: "편집(E)".
            text: entry.text.replace("&", "")
            textFormat: Text.PlainText
            font: entry.font
            color: entry.highlighted ? "white" : Theme.primaryText
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 5
            color: entry.highlighted ? Theme.accent : "transparent"
        }
    }
    background: Rectangle {
        implicitHeight: 28
        color: Theme.windowBackground
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }
    }

    AppMenu {
        objectName: "applicationMenu"
        title: "Glintfold(&G)"
        Action { text: "Glintfold 정보"; onTriggered: MenuCommands.about() }
        AppMenuSeparator {}
        Action { text: "설정…"; shortcut: "Ctrl+,"; onTriggered: MenuCommands.openSettings() }
        AppMenuSeparator {}
        Action { text: "Glintfold 숨기기"; shortcut: "Ctrl+H"; onTriggered: MenuCommands.hideApplication() }
        AppMenuSeparator {}
        Action { text: "Glintfold 종료"; shortcut: "Ctrl+Q"; onTriggered: MenuCommands.quit() }
    }
    AppMenu {
        objectName: "editMenu"
        title: "편집(&E)"
        Action { text: "되돌리기"; shortcut: "Ctrl+Z"; onTriggered: MenuCommands.undo() }
        AppMenuSeparator {}
        Action { text: "잘라내기"; shortcut: "Ctrl+X"; onTriggered: MenuCommands.editCommand("cut") }
        Action { text: "복사"; shortcut: "Ctrl+C"; onTriggered: MenuCommands.editCommand("copy") }
        Action { text: "붙여넣기"; shortcut: "Ctrl+V"; onTriggered: MenuCommands.editCommand("paste") }
        Action { text: "모두 선택"; shortcut: "Ctrl+A"; onTriggered: MenuCommands.selectAllItems() }
        AppMenuSeparator {}
        Action { text: "휴지통으로 이동"; shortcut: "Ctrl+Backspace"; onTriggered: MenuCommands.trashSelection() }
    }
    AppMenu {
        objectName: "windowMenu"
        title: "창(&W)"
        Action { text: "닫기"; shortcut: "Ctrl+W"; onTriggered: MenuCommands.closeWindow() }
        Action { text: "최소화"; shortcut: "Ctrl+M"; onTriggered: MenuCommands.minimizeWindow() }
        AppMenuSeparator {}
        Action { text: "캡처 보관함"; shortcut: "Ctrl+0"; onTriggered: MenuCommands.openLibrary() }
    }
}
