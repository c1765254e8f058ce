import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Glintfold.Ui

// The tool strip at the bottom of the library: thumbnail size, sorting, the selection tools, the PDF
// page size and the PDF export.
Rectangle {
    id: bar
    implicitHeight: 50
    color: Qt.rgba(Theme.cardBackground.r, Theme.cardBackground.g, Theme.cardBackground.b, 0.6)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10

        Row {
            spacing: 6
            Layout.alignment: Qt.AlignVCenter
            HoverHandler { id: sizeHover }
            ToolTip.text: "축소판 크기"
            ToolTip.visible: sizeHover.hovered
            ToolTip.delay: 600
            Symbol { name: "view-grid-small"; size: 10; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Slider {
                id: sizeSlider
                objectName: "sizeSlider"
                width: 96
                from: Views.grid.minimumThumbnailSize
                to: Views.grid.maximumThumbnailSize
                value: Views.grid.thumbnailSize
                onMoved: Views.grid.thumbnailSize = value
                Accessible.name: "축소판 크기"
                anchors.verticalCenter: parent.verticalCenter
                background: Rectangle {
                    x: sizeSlider.leftPadding
                    y: sizeSlider.topPadding + sizeSlider.availableHeight / 2 - height / 2
                    width: sizeSlider.availableWidth
                    height: 3
                    radius: 1.5
                    color: Theme.hairline
                    Rectangle {
                        width: sizeSlider.visualPosition * parent.width
                        height: parent.height
                        radius: 1.5
                        color: Theme.accent
                    }
                }
                handle: Rectangle {
                    x: sizeSlider.leftPadding + sizeSlider.visualPosition * (sizeSlider.availableWidth - width)
                    y: sizeSlider.topPadding + sizeSlider.availableHeight / 2 - height / 2
                    width: 14
                    height: 14
                    radius: 7
                    color: Theme.cardBackground
                    border.color: Theme.hairline
                    FocusRing { cornerRadius: 7; shown: sizeSlider.visualFocus }
                }
            }
            Symbol { name: "view-grid-large"; size: 12; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
        }
        QuietButton {
            id: sortButton
            objectName: "sortButton"
            symbol: "view-sort"
            symbolSize: 12
            text: "정렬"
            enabled: Views.bottomBar.canSort
            onClicked: sortMenu.popup(sortButton, 0, -sortMenu.implicitHeight)
            AppMenu {
                id: sortMenu
                objectName: "sortMenu"
                AppMenuItem { text: "이름순으로 정렬"; onTriggered: Views.bottomBar.sortByName(false) }
                AppMenuItem { text: "이름 역순으로 정렬"; onTriggered: Views.bottomBar.sortByName(true) }
                AppMenuSeparator {}
                AppMenuItem { text: "현재 순서 뒤집기"; onTriggered: Views.bottomBar.reverseOrder() }
            }
        }
        Row {
            objectName: "selectionGroup"
            visible: Views.bottomBar.selectionCount > 0
            spacing: 10
            Layout.alignment: Qt.AlignVCenter
            Rectangle { width: 1; height: 18; color: Theme.hairline; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "selectionText"
                text: Views.bottomBar.selectionText
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.primaryText
                anchors.verticalCenter: parent.verticalCenter
            }
            QuietButton {
                objectName: "shiftBack"
                visible: Views.bottomBar.canShift
                symbol: "go-previous"
                help: "앞으로 한 칸 (Ctrl+[)"
                onClicked: Views.bottomBar.shiftSelection(-1)
            }
            QuietButton {
                objectName: "shiftForward"
                visible: Views.bottomBar.canShift
                symbol: "go-next"
                help: "뒤로 한 칸 (Ctrl+])"
                onClicked: Views.bottomBar.shiftSelection(1)
            }
            QuietButton {
                objectName: "trashButton"
                symbol: "user-trash"
                help: "휴지통으로 이동 (Ctrl+Backspace)"
                onClicked: Views.bottomBar.trashSelected()
            }
        }
        Text {
            objectName: "dragHint"
            visible: text !== ""
            text: Views.bottomBar.dragHint
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.tertiaryText
            Layout.alignment: Qt.AlignVCenter
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        PopupChoice {
            id: pageMode
            objectName: "pdfPageMode"
            choices: ["이미지 크기 그대로", "A4 용지에 맞춤"]
            currentIndex: Views.settings.pdfPageMode
            onActivated: index => Views.settings.pdfPageMode = index
            font.pixelSize: 12
            hoverEnabled: true
            ToolTip.text: "PDF 페이지 크기"
            ToolTip.visible: hovered && !popup.visible // never over the choices
            ToolTip.delay: 600
            label: "PDF 페이지 크기"
        }
        Row {
            objectName: "searchableGroup"
            visible: Views.search.readsText
            spacing: 6
            Layout.alignment: Qt.AlignVCenter
            ToggleSwitch {
                id: searchableSwitch
                objectName: "searchablePdf"
                anchors.verticalCenter: parent.verticalCenter
                checked: Views.settings.searchablePdf
                onToggled: Views.settings.searchablePdf = checked
                hoverEnabled: true
                ToolTip.text: "읽어 낸 글자를 보이지 않는 텍스트로 얹어 PDF에서 찾고 복사할 수 있게 합니다"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                Accessible.name: "검색 가능한 PDF"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "검색 가능"
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.secondaryText
                TapHandler { onTapped: Views.settings.searchablePdf = !Views.settings.searchablePdf }
            }
        }
        PrimaryButton {
            id: exportButton
            objectName: "exportButton"
            symbol: "x-office-document"
            busy: Views.bottomBar.isExporting
            text: Views.bottomBar.exportTitle
            enabled: Views.bottomBar.canExport
            help: "현재 순서대로 PDF 만들기 (Ctrl+E)"
            onClicked: Views.bottomBar.exportPdf()
        }
    }
    // The selection keys belong to their buttons: they act only while those exist.
    Shortcut { sequence: "Ctrl+["; enabled: Views.bottomBar.selectionCount > 0; onActivated: Views.bottomBar.shiftSelection(-1) }
    Shortcut { sequence: "Ctrl+]"; enabled: Views.bottomBar.selectionCount > 0; onActivated: Views.bottomBar.shiftSelection(1) }
    Shortcut { sequence: "Ctrl+E"; enabled: Views.bottomBar.canExport; onActivated: Views.bottomBar.exportPdf() }
}
