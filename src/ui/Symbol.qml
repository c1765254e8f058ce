import QtQuick
import Glintfold.Ui

// One of the views' drawn symbols, at a point size and in a colour.
Image {
    id: symbol
    property string name
    property color color: Theme.primaryText
    property real size: 13

    width: size
    height: size
    sourceSize.width: Math.ceil(size * 2)
    sourceSize.height: Math.ceil(size * 2) // sharp on 2× screens too
    smooth: true
    source: name ? "image://symbol/" + name + "/" + String(symbol.color).substring(1) : ""
}
