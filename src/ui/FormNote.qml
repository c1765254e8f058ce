import QtQuick
import Glintfold.Ui

// A small note under a settings row: a warning (orange, with a triangle) or a hint.
Row {
    id: note
    property string text
    property bool warning: false
    width: parent ? parent.width : 476
    spacing: 5
    bottomPadding: 8

    Symbol {
        visible: note.warning
        name: "dialog-warning"
        size: 12
        color: Theme.orange
    }
    Text {
        width: note.width - (note.warning ? 17 : 0)
        text: note.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: note.warning ? Theme.orange : Theme.secondaryText
    }
}
