import QtQuick
import Glintfold.Ui

// One image file, loaded off the main thread through the thumbnail cache at a bounded size, fitted
// without cropping; the "image-x-generic" symbol until it arrives or when the file cannot be read. With a
// corner radius the picture is cut to the view's rounded corners (the cards of the grid and strip).
Item {
    id: view
    property string path
    // Which file stands under the path (the model's "stamp"): a new one is loaded anew, also under
    // the same name. Empty where nobody tells (the file is then taken as it is when first shown).
    property string stamp
    property int maxPixel: 640
    property real cornerRadius: 0
    // The placeholder's colour: faint on the backdrop it stands on.
    property color placeholderColor: Theme.quaternaryText
    readonly property bool loaded: view.cornerRadius > 0 ? rounded.loaded : image.status === Image.Ready
    // Where the picture lies within the view (it is centred and fitted).
    readonly property rect pictureRect: Qt.rect((width - image.paintedWidth) / 2, (height - image.paintedHeight) / 2,
                                                image.paintedWidth, image.paintedHeight)

    Image {
        id: image
        anchors.fill: parent
        asynchronous: true
        cache: false // the thumbnail cache keeps them; a second copy here would only cost memory
        fillMode: Image.PreserveAspectFit
        visible: view.cornerRadius <= 0
        source: view.path && view.cornerRadius <= 0
                ? "image://thumb/" + view.maxPixel + "/" + encodeURIComponent(view.stamp) + "/" + encodeURIComponent(view.path) : ""
        smooth: true
        mipmap: true
    }
    RoundedThumbnail {
        id: rounded
        objectName: "roundedPicture"
        anchors.fill: parent
        visible: view.cornerRadius > 0
        path: view.cornerRadius > 0 ? view.path : ""
        stamp: view.stamp
        maxPixel: view.maxPixel
        radius: view.cornerRadius
    }
    Symbol {
        objectName: "placeholder"
        anchors.centerIn: parent
        visible: !view.loaded
        name: "image-x-generic"
        size: 22
        color: view.placeholderColor
    }
}
