import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// A menu in the look of the windows: a rounded panel with a soft shadow, entries with their
// shortcuts. Modal: the click that closes it does nothing else (it never selects what lies under it).
Menu {
    id: menu
    modal: true
    dim: false
    padding: 5
    delegate: AppMenuItem {}
    // As wide as its widest entry (a menu of Qt Quick Controls 6.4 keeps one fixed width).
    implicitWidth: {
        // No variable holds an entry: Qt 6.4's compiler reads an item's property through one as a
        // value, and crashes there.
        var widest = 230
        for (var i = 0; i < count; ++i)
            if (itemAt(i))
                widest = Math.max(widest, itemAt(i).implicitWidth + leftPadding + rightPadding)
        return widest
    }

    background: Item {
        implicitWidth: 230
        // The shadow: a few widening, fading layers.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                x: -index
                y: 3 - index
                width: parent.width + 2 * index
                height: parent.height + 2 * index
                radius: 8 + index
                color: "black"
                opacity: 0.05 * (4 - index) / 2
            }
        }
        Rectangle {
            objectName: "menuPanel"
            anchors.fill: parent
            radius: 8
            color: Theme.windowBackground
            border.color: Theme.hairline
        }
    }
}
