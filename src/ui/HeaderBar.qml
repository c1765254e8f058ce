import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Glintfold.Ui

// The top strip of the library: title, folder menu and count (or what the search found), the search,
// the exclusion badge, the capture mode with its display or region control, the capture button,
// collapse and settings.
Item {
    id: header
    implicitHeight: 52

    // The widths of the row's other items, as they are shown: the badge takes what they leave, so
    // it gives way first.
    readonly property var others: shownWidths([titleBlock, searchField, modeSwitch, displayButton, regionButton,
                                               captureButton, collapseButton, settingsButton])
    // qmllint disable compiler
    // Qt 6.4's compiler takes no list types in a function's signature.
    function shownWidths(items: var): var {
        var widths = []
        for (var i = 0; i < items.length; ++i)
            if (items[i].visible)
                widths.push(items[i].implicitWidth)
        return widths
    }
    // qmllint enable compiler

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Views.header.margin
        anchors.rightMargin: Views.header.margin
        spacing: Views.header.spacing

        Column {
            id: titleBlock
            spacing: 1
            Layout.alignment: Qt.AlignVCenter
            Text {
                text: "Glintfold"
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: Theme.primaryText
            }
            Row {
                spacing: 4
                AbstractButton {
                    id: folderButton
                    objectName: "folderMenuButton"
                    implicitWidth: implicitContentWidth
                    implicitHeight: implicitContentHeight
                    hoverEnabled: true
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: "캡처 폴더: " + Views.header.folderLabel
                    Accessible.description: Views.header.folderHelp
                    ToolTip.text: Views.header.folderHelp
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    onClicked: folderMenu.popup(folderButton, 0, folderButton.height)
                    contentItem: Row {
                        spacing: 3
                        Symbol { name: "folder"; size: 11; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            objectName: "folderLabel"
                            text: Views.header.folderLabel
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: Theme.secondaryText
                        }
                        Symbol { name: "pan-down"; size: 8; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                    }
                    background: null
                    FocusRing { cornerRadius: 4; shown: folderButton.visualFocus }
                }
                Text {
                    objectName: "countText"
                    text: Views.header.countText
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.secondaryText
                    // As wide as its widest form for this many captures ("· 88장 찾음" in the
                    // font's widest digit), measured as this text is, in whole pixels, so that the
                    // search field beside it stays put while the count changes under a search.
                    width: Math.ceil(Math.max(implicitWidth, widestCount.implicitWidth))
                    Text {
                        id: widestCount
                        visible: false
                        font.pixelSize: 11
                        text: "· " + widestDigit().repeat(String(Views.totalCount).length) + "장 찾음"
                        function widestDigit(): string {
                            var widest = "0"
                            for (var d = 1; d <= 9; ++d)
                                if (countMetrics.advanceWidth(String(d)) > countMetrics.advanceWidth(widest))
                                    widest = String(d)
                            return widest
                        }
                        FontMetrics {
                            id: countMetrics
                            font.pixelSize: 11
                        }
                    }
                }
            }
            AppMenu {
                id: folderMenu
                objectName: "folderMenu"
                Instantiator {
                    model: Views.header.folderEntries
                    delegate: AppMenuItem {
                        required property string title
                        required property bool chosen
                        required property int index
                        text: title
                        checkable: true
                        checked: chosen
                        onTriggered: Views.header.chooseFolderLater(index)
                    }
                    onObjectAdded: (index, object) => folderMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => folderMenu.removeItem(object)
                }
                AppMenuSeparator {}
                AppMenuItem { text: "새 폴더…"; onTriggered: Views.header.promptNewFolder() }
                AppMenuItem { text: "파일 관리자에서 열기"; onTriggered: Views.header.openSaveDirectory() }
            }
        }
        SearchField {
            id: searchField
            visible: Views.search.readsText
            Layout.alignment: Qt.AlignVCenter
            // Ctrl+F, as in a file manager: the field, its words selected to be typed over.
            Shortcut {
                sequence: "Ctrl+F"
                enabled: searchField.visible
                onActivated: {
                    searchField.forceActiveFocus(Qt.ShortcutFocusReason)
                    searchField.selectAll()
                }
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
        ExclusionBadge {
            id: badge
            Layout.preferredWidth: Views.header.badgeWidth(header.width, header.others, idealWidth)
            Layout.preferredHeight: 22
        }
        SegmentedControl {
            id: modeSwitch
            objectName: "modeSwitch"
            segments: ["전체 화면", "지정 영역"]
            currentIndex: Views.header.regionMode ? 1 : 0
            help: "단축키를 눌렀을 때 캡처할 범위"
            onChosen: index => Views.header.setRegionMode(index === 1)
        }
        DisplayButton {
            id: displayButton
            objectName: "displayButton"
            visible: Views.header.showDisplayButton
            available: implicitWidth + Views.header.displayShrink(header.width, header.others, badge.idealWidth)
        }
        QuietButton {
            id: regionButton
            objectName: "regionButton"
            visible: Views.header.showRegionButton
            symbol: "viewfinder"
            text: Views.header.regionLabel
            help: "캡처 영역 다시 지정"
            onClicked: Views.header.beginRegionSelection()
        }
        PrimaryButton {
            id: captureButton
            objectName: "captureButton"
            symbol: "camera-photo"
            text: "캡처"
            keyText: Views.header.hotkeyText
            contentSpacing: 7
            help: Views.header.captureHelp
            onClicked: Views.header.captureNow()
        }
        QuietButton {
            id: collapseButton
            objectName: "collapseButton"
            symbol: "view-restore"
            help: "작게 접기: 캡처할 화면을 가리지 않는 작은 창으로 바꿉니다"
            onClicked: Windows.collapse()
        }
        QuietButton {
            id: settingsButton
            objectName: "settingsButton"
            symbol: "preferences-system"
            help: "설정"
            onClicked: Windows.openSettings()
        }
    }
}
