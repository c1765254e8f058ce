import QtQuick
import QtQuick.Layouts
import Glintfold.Ui

// The library window's content: header, banner, the grid of captures in the user's order (or the
// empty state), notices and the bottom bar, with the large preview laid over everything.
Item {
    id: library
    // What the grid and the fields leave of Esc: the selection goes, then the search, then the window
    // closes (as Ctrl+W does).
    Keys.onEscapePressed: event => {
        if (!Views.escape())
            library.Window.window.close()
        event.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // Behind an open preview nothing takes the keyboard: Tab goes round the preview's own buttons.
        enabled: !previewOverlay.open

        HeaderBar { Layout.fillWidth: true }
        PermissionBanner {
            objectName: "permissionBanner"
            visible: !Views.banner.hasPermission
            Layout.fillWidth: true
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyLibraryView {
                objectName: "emptyLibrary"
                anchors.fill: parent
                visible: Views.count === 0 && !Views.search.isFiltered
            }
            Text {
                objectName: "nothingFound"
                anchors.centerIn: parent
                visible: Views.count === 0 && Views.search.isFiltered
                text: Views.search.nothingFoundText
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.secondaryText
            }
            CaptureGrid {
                id: grid
                objectName: "grid"
                anchors.fill: parent
                visible: Views.count > 0
            }
        }
        Item {
            // The notice slides in from the bottom edge while fading in, and leaves the same way.
            id: noticeSlot
            Layout.fillWidth: true
            Layout.preferredHeight: Views.notice.shown ? notice.implicitHeight : 0
            clip: true
            Behavior on Layout.preferredHeight { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            NoticeBar {
                id: notice
                objectName: "noticeBar"
                width: parent.width
                y: parent.height - (Views.notice.shown ? height : 0)
                // Under the preview the preview's own bar says it: once, not a second time behind.
                opacity: Views.notice.shown && !Views.preview.shown ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }
        BottomBar { Layout.fillWidth: true }
    }

    PreviewOverlay {
        id: previewOverlay
        objectName: "preview"
        anchors.fill: parent
        opacity: Views.preview.shown ? 1 : 0
        visible: opacity > 0
        enabled: Views.preview.shown // while it fades out, a click goes to what lies under it
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
}
