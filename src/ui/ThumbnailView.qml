import QtQuick
import Glintfold.Ui

// One image file, loaded off the main thread through the thumbnail cache at a bounded size, fitted
// without cropping; the "photo" symbol until it arrives or when the file cannot be read.
Item {
    id: view
    property string path
    property int maxPixel: 640
    // The placeholder's colour: faint on the backdrop it stands on.
    property color placeholderColor: Theme.quaternaryText
    readonly property bool loaded: image.status === Image.Ready
    // Where the picture lies within the view (it is centred and fitted).
    readonly property rect pictureRect: Qt.rect((width - image.paintedWidth) / 2, (height - image.paintedHeight) / 2,
                                                image.paintedWidth, image.paintedHeight)

    Image {
        id: image
        anchors.fill: parent
        asynchronous: true
        cache: false // the thumbnail cache keeps them; a second copy here would only cost memory
        fillMode: Image.PreserveAspectFit
        source: view.path ? "image://thumb/" + view.maxPixel + "/" + encodeURIComponent(view.path) : ""
        smooth: true
        mipmap: true
    }
    Symbol {
        objectName: "placeholder"
        anchors.centerIn: parent
        visible: !view.loaded
        name: "photo"
        size: 22
        color: view.placeholderColor
    }
}
