import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// The captures as a lazy grid of adaptive columns, in the user's order. Clicks select (Ctrl toggles,
// Shift extends), a double click previews, a click on the empty area clears the selection, the
// context menu offers the per-capture commands, and a drag past 6 points reorders live and is saved
// once when the pointer is released. The keyboard works it as in file managers (see
// ViewModel::gridKey), with a focus ring on the capture it is on; the Menu key and Shift+F10 open
// the context menu there.
Item {
    id: area
    readonly property alias view: grid
    clip: true // the rows scrolled out stay under the bars, not over them

    Binding { target: Views.grid; property: "areaWidth"; value: area.width }

    // The margins around the grid: a click there clears the selection too.
    MouseArea {
        anchors.fill: parent
        onClicked: Views.clearSelection()
    }

GridView {
    id: grid

    // GridView counts its columns from its own width, so it is exactly as wide as the columns (the
    // last one's gap included); the area around it is the grid's margin.
    x: Views.grid.left
    width: Views.grid.columns * Views.grid.columnStep + 0.5
    height: area.height
    model: Views.itemsModel
    cellWidth: Views.grid.columnStep
    cellHeight: Views.grid.rowStep
    topMargin: Views.grid.margin
    bottomMargin: Views.grid.margin
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: cellHeight * 2
    activeFocusOnTab: true
    // GridView's own key navigation would move a second, unseen "current" item.
    keyNavigationEnabled: false
    // The capture the keyboard is on is the view's current item, which the view gives the focus
    // inside itself (a focus scope) and keeps made while it is scrolled away: a screen reader hears
    // each move as the focus going straight from one capture to the next.
    currentIndex: Views.focusIndex
    Accessible.role: Accessible.List
    Accessible.name: "캡처 " + count + "장"
    // A child for every capture, not only the delegates made (see CaptureListAccessible).
    Component.onCompleted: CaptureListAccessible.describe(grid)

    // The rows that fit in the view: PgUp and PgDn move by this many.
    readonly property int pageRows: Math.max(1, Math.floor(height / Views.grid.rowStep))

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            openMenuAtFocus()
            event.accepted = true
            return
        }
        event.accepted = Views.gridKey(event.key, event.modifiers, pageRows)
    }

    onActiveFocusChanged: if (activeFocus) Views.enterGrid()

    function openMenuAtFocus() {
        if (Views.focusIndex < 0)
            return
        positionViewAtIndex(Views.focusIndex, GridView.Contain)
        const cell = itemAtIndex(Views.focusIndex)
        contextMenu.captureId = Views.focusId
        if (cell)
            contextMenu.popup(cell, cell.width / 2, Views.grid.pictureHeight / 2)
        else
            contextMenu.popup()
    }

    // The focused capture stays in sight as the keyboard moves.
    Connections {
        target: Views
        function onFocusChanged() {
            if (Views.focusIndex < 0)
                return
            grid.positionViewAtIndex(Views.focusIndex, GridView.Contain)
        }
    }
    ScrollBar.vertical: ScrollBar {
        parent: area
        x: area.width - width
        height: area.height
        // Always there while there is more than fits (Basic's "as needed" shows only while scrolling),
        // so the user sees how long the archive is and where the view stands.
        policy: grid.contentHeight + grid.topMargin + grid.bottomMargin > grid.height ? ScrollBar.AlwaysOn
                                                                                   : ScrollBar.AlwaysOff
        minimumSize: 0.05
    }

    // The empty area: a click there clears the selection.
    MouseArea {
        parent: grid.contentItem
        z: -1
        x: 0
        y: -grid.topMargin
        width: grid.width
        height: Math.max(grid.contentHeight + grid.topMargin + grid.bottomMargin, grid.height)
        preventStealing: true
        onClicked: Views.clearSelection()
    }

    displaced: Transition { NumberAnimation { properties: "x,y"; duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
    move: Transition { NumberAnimation { properties: "x,y"; duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }

    delegate: Item {
        id: slot
        objectName: "cellSlot"
        required property int index
        required property string id
        required property string path
        required property string stamp
        required property int number
        required property bool selected
        required property bool dragging
        readonly property string captureId: id

        readonly property bool hasKeyboard: slot.activeFocus
        width: Views.grid.columnStep
        height: Views.grid.rowStep

        // What a screen reader says of the capture: its name, its place, and whether it is selected.
        Accessible.role: Accessible.ListItem
        Accessible.name: Views.spokenName(slot.path, slot.index, Views.count)
        Accessible.selectable: true
        Accessible.selected: slot.selected
        Accessible.focusable: true
        Accessible.onSelectedChanged: CaptureListAccessible.selectionChanged(slot)

        CaptureCell {
            id: cell
            width: Views.grid.columnWidth
            height: Views.grid.cellHeight
            captureId: slot.id
            path: slot.path
            stamp: slot.stamp
            number: slot.number
            isSelected: slot.selected
            isDragging: slot.dragging
            pictureHeight: Views.grid.pictureHeight
            hovering: pointer.containsMouse
            hasKeyboard: slot.hasKeyboard
        }
        MouseArea {
            id: pointer
            objectName: "cellPointer"
            anchors.fill: cell
            hoverEnabled: true
            preventStealing: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton // qmllint disable compiler
            property point pressedAt
            property bool dragging: false

            // The delegate reaches its view through the attached property (Qt 6.4 has no bound
            // components), whose members the compiler takes as possibly shadowed.
            function contentPoint(x: real, y: real): point {
                return mapToItem(slot.GridView.view.contentItem, x, y) // qmllint disable compiler
            }
            onPressed: mouse => {
                pressedAt = contentPoint(mouse.x, mouse.y)
                dragging = false
            }
            onPositionChanged: mouse => {
                if (!(mouse.buttons & Qt.LeftButton))
                    return
                const at = contentPoint(mouse.x, mouse.y)
                // While a search filters the grid the order of what is hidden would change unseen.
                if (Views.search.isFiltered)
                    return
                if (!dragging && !Views.passedDragThreshold(pressedAt, at))
                    return
                dragging = true
                // Over the bottom bar or outside the window the pointer is over no cell, though
                // rows below the grid's edge exist, made ahead.
                const view = slot.GridView.view
                Views.dragMoved(slot.id, at, view.contains(mapToItem(view, mouse.x, mouse.y)))
            }
            onReleased: mouse => {
                if (dragging) {
                    dragging = false
                    Views.dragEnded()
                    mouse.accepted = true
                }
            }
            onCanceled: {
                if (dragging) {
                    dragging = false
                    Views.dragEnded()
                }
            }
            onClicked: mouse => {
                slot.GridView.view.forceActiveFocus(Qt.MouseFocusReason)
                if (mouse.button === Qt.RightButton) {
                    contextMenu.captureId = slot.id
                    contextMenu.popup()
                } else if (!dragging) {
                    Views.clickCell(slot.id, mouse.modifiers, 1)
                }
            }
            onDoubleClicked: mouse => {
                if (mouse.button === Qt.LeftButton)
                    Views.clickCell(slot.id, mouse.modifiers, 2)
            }
        }
    }

    AppMenu {
        id: contextMenu
        objectName: "cellMenu"
        property string captureId
        AppMenuItem { text: "크게 보기"; onTriggered: Views.preview.open(contextMenu.captureId) }
        AppMenuItem { text: "파일 관리자에서 보기"; onTriggered: Views.revealCapture(contextMenu.captureId) }
        AppMenuItem { text: "이미지 복사"; onTriggered: Views.copyImage(contextMenu.captureId) }
        AppMenuSeparator {}
        AppMenuItem { text: "맨 앞으로 이동"; enabled: !Views.search.isFiltered; onTriggered: Views.moveToFront(contextMenu.captureId) }
        AppMenuItem { text: "맨 뒤로 이동"; enabled: !Views.search.isFiltered; onTriggered: Views.moveToBack(contextMenu.captureId) }
        AppMenuSeparator {}
        AppMenuItem {
            text: "휴지통으로 이동"
            destructive: true
            onTriggered: Views.trash(contextMenu.captureId)
        }
    }

    // The picture that follows the pointer while a capture is dragged.
    Item {
        objectName: "dragGhost"
        parent: area
        z: 10
        visible: Views.ghostVisible
        width: 132
        height: 88
        x: Views.ghostLocation.x - grid.contentX + grid.x - width / 2
        y: Views.ghostLocation.y - grid.contentY - height / 2
        rotation: -2
        enabled: false // never takes the pointer
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 6
            anchors.bottomMargin: -6
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.18)
        }
        Rectangle {
            id: ghostCard
            anchors.fill: parent
            radius: 8
            color: Theme.cardBackground
            ThumbnailView {
                objectName: "ghostThumbnail"
                anchors.fill: parent
                anchors.margins: 2
                cornerRadius: ghostCard.radius - anchors.margins
                path: Views.ghostPath
                maxPixel: 640
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 2
            border.color: Theme.accent
        }
    }
}
}
