import QtQuick
import Tavirol

// A term's picture covering a box with rounded corners; a blank reference takes no space.
Item {
    id: view
    objectName: "termImageThumbnailView"
    property string imageUrl
    property real cornerRadius: 12
    readonly property string reference: view.imageUrl.trim()
    visible: view.reference.length > 0
    implicitWidth: view.visible ? 72 : 0
    implicitHeight: view.visible ? 72 : 0

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: view.cornerRadius
        color: Theme.colors.surfaceContainerHighest
        clip: true
        WordPictureImage {
            anchors.fill: parent
            source: view.reference
            fillMode: Image.PreserveAspectCrop
        }
    }
}
