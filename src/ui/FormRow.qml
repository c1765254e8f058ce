import QtQuick
import Glintfold.Ui

// One row of a settings form: the title (and a description under it) on the left, the control on
// the right. The title names the control for a screen reader (each control with a `label` takes it,
// and the description as its `detail`).
Item {
    id: row
    property string title
    property string description
    default property alias control: slot.data
    width: parent ? parent.width : 476
    implicitHeight: Math.max(labels.implicitHeight, slot.childrenRect.height) + 14

    Column {
        id: labels
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - slot.childrenRect.width - 16
        spacing: 2
        Text {
            visible: row.title !== ""
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        Text {
            visible: row.description !== ""
            width: parent.width
            text: row.description
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }
    Item {
        id: slot
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
        // The controls are of several types, each with its own `label`: read by name, which the
        // compiler cannot type.
        // qmllint disable compiler
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i) {
                const control = children[i]
                if (control.label !== undefined && control.label === "") {
                    control.label = Qt.binding(() => row.title)
                    control.detail = Qt.binding(() => row.description)
                }
            }
        }
        // qmllint enable compiler
    }
}
