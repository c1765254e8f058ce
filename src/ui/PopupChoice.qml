import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// A pop-up choice drawn lightly: the current text and a chevron on a soft rounded field; its list
// in the look of the windows' menus, a check mark at the current choice.
ComboBox {
    id: control
    // What is chosen here, for a screen reader; the choice itself is the box's value.
    property string label
    property string detail
    // The texts to choose from, in order; the value is the index of the chosen one.
    property list<string> choices
    model: choices
    Accessible.name: label
    // Qt 6.4 names a combo box by its text when accessibility comes on, over this binding: it is
    // bound again once the box is complete (the accessibility test reads the name). And it gives
    // the box no action to open it: ours does (see PopupChoiceAccessible).
    Component.onCompleted: {
        Accessible.name = Qt.binding(() => control.label)
        PopupChoiceAccessible.describe(control)
    }
    // The choice shown, which Qt 6.4 gives a combo box no other way to tell, then the row's detail.
    Accessible.description: "선택: " + displayText + (detail !== "" ? ". " + detail : "")
    implicitWidth: Math.ceil(widest()) + leftPadding + rightPadding
    font.pixelSize: 12
    hoverEnabled: true
    leftPadding: 10
    rightPadding: 26

    // As wide as its longest choice, so the current one never gets cut.
    function widest(): real {
        var w = 0
        for (var i = 0; i < choices.length; ++i)
            w = Math.max(w, metrics.advanceWidth(choices[i]))
        return w
    }
    FontMetrics { id: metrics; font: control.font }

    indicator: Symbol {
        x: control.width - width - 9
        y: (control.height - height) / 2
        name: "pan-down"
        size: 9
        color: Theme.secondaryText
    }
    contentItem: Text {
        text: control.displayText
        textFormat: Text.PlainText
        font: control.font
        color: Theme.primaryText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 28
        implicitWidth: 80
        radius: 7
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b,
                       control.pressed ? 0.12 : control.hovered ? 0.08 : 0.05)
        border.color: Theme.hairline
    }
    FocusRing { cornerRadius: 7; shown: control.visualFocus }

    // One entry of the list: a check mark where it is current, lit in the accent colour.
    component Choice: ItemDelegate {
        id: choice
        required property string modelData
        property bool current: false
        property bool lit: false
        objectName: "choice"
        implicitHeight: 26
        leftPadding: 24
        rightPadding: 12
        hoverEnabled: true
        text: choice.modelData
        font.pixelSize: 12
        contentItem: Text {
            text: choice.text
            textFormat: Text.PlainText
            font: choice.font
            color: choice.lit ? "white" : Theme.primaryText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        Symbol {
            objectName: "choiceCheck"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: choice.current
            name: "object-select"
            size: 10
            color: choice.lit ? "white" : Theme.primaryText
        }
        background: Rectangle {
            radius: 5
            color: choice.lit ? Theme.accent : "transparent"
        }
    }

    // The list: its own entries, told from outside whether they are current and lit (an entry of
    // a ComboBox's delegate cannot see the box itself, to qmllint 6.4); Up, Down and Enter still go
    // through the box.
    popup: Popup {
        objectName: "choicePopup"
        y: control.height + 4
        width: Math.max(control.width, Math.ceil(control.widest()) + 36 + 2 * control.popup.padding)
        padding: 5
        contentItem: Column {
            Repeater {
                model: control.model
                onItemAdded: (index, item) => {
                    item.current = Qt.binding(() => index === control.currentIndex)
                    item.lit = Qt.binding(() => index === control.highlightedIndex)
                    item.width = Qt.binding(() => control.popup.availableWidth)
                    item.clicked.connect(() => {
                        control.popup.close()
                        control.activated(index)
                    })
                    item.hoveredChanged.connect(() => {
                        if (item.hovered)
                            control.highlightedIndex = index
                    })
                }
                delegate: Choice {}
            }
        }
        background: Rectangle {
            radius: 8
            color: Theme.cardBackground
            border.color: Theme.hairline
        }
    }
}
