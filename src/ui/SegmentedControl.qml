import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// Two or more segments of which one is chosen; choosing calls `chosen(index)` and leaves the current
// index to the binding of whoever owns the value.
Rectangle {
    id: control
    property var segments: []
    property int currentIndex: 0
    property string help
    // What is chosen here, for a screen reader: the segments are its radio buttons.
    property string label
    property string detail
    signal chosen(int index)
    Accessible.role: Accessible.Grouping
    Accessible.name: label !== "" ? label : help
    Accessible.description: detail

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 26
    radius: 7
    color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.08)
    HoverHandler { id: hover }
    ToolTip.text: help
    ToolTip.visible: help !== "" && hover.hovered
    ToolTip.delay: 600

    Row {
        id: row
        anchors.centerIn: parent
        Repeater {
            model: control.segments
            // A segment knows nothing of its control: the control tells it whether it is the
            // current one and hears its clicks.
            onItemAdded: (index, item) => {
                item.current = Qt.binding(() => index === control.currentIndex)
                item.clicked.connect(() => control.chosen(index))
            }
            delegate: AbstractButton {
                id: segment
                required property string modelData
                property bool current: false
                objectName: "segment"
                text: modelData
                checkable: false
                implicitWidth: implicitContentWidth + 24
                implicitHeight: 22
                Accessible.role: Accessible.RadioButton
                Accessible.name: text
                Accessible.checked: current
                focusPolicy: Qt.StrongFocus
                background: Rectangle {
                    radius: 5
                    color: segment.current ? Theme.cardBackground : "transparent"
                    border.color: segment.current ? Theme.hairline : "transparent"
                }
                contentItem: Text {
                    text: segment.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 12
                    font.weight: segment.current ? Font.DemiBold : Font.Normal
                    color: Theme.primaryText
                }
                FocusRing { cornerRadius: 5; shown: segment.visualFocus }
            }
        }
    }
}
