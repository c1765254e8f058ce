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

    // One Tab stop for the whole control, as for a group of radio buttons: the chosen segment. The
    // arrows choose the one beside it and take the keyboard there.
    function step(by: int) {
        const next = Math.max(0, Math.min(segmentRepeater.count - 1, currentIndex + by))
        if (next === currentIndex)
            return
        chosen(next)
        const segment = segmentRepeater.itemAt(next)
        if (segment)
            segment.forceActiveFocus(Qt.TabFocusReason)
    }

    Row {
        id: row
        anchors.centerIn: parent
        Repeater {
            id: segmentRepeater
            model: control.segments
            // A segment knows nothing of its control: the control tells it whether it is the
            // current one and hears its clicks.
            onItemAdded: (index, item) => {
                item.current = Qt.binding(() => index === control.currentIndex)
                item.clicked.connect(() => control.chosen(index))
            }
            // A radio button to a screen reader (Qt 6.4 resets a control's Accessible.role to its
            // type's own when accessibility comes on, so the type must be the right one). Not
            // checkable by a click: the owner's binding decides which one is checked.
            delegate: RadioButton {
                id: segment
                required property string modelData
                property bool current: false
                objectName: "segment"
                text: modelData
                checkable: false
                checked: current
                autoExclusive: false
                indicator: null
                padding: 0
                implicitWidth: implicitContentWidth + 24
                implicitHeight: 22
                Accessible.name: text
                focusPolicy: Qt.StrongFocus
                activeFocusOnTab: current
                Keys.onPressed: event => {
                    const forward = event.key === Qt.Key_Right || event.key === Qt.Key_Down
                    const back = event.key === Qt.Key_Left || event.key === Qt.Key_Up
                    if (!forward && !back)
                        return
                    event.accepted = true
                    control.step(forward ? 1 : -1)
                }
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
