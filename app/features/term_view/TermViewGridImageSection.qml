import QtQuick
import Tavirol

// The picture of a term, as wide as the grid, with an optional caption; nothing without one.
Item {
    id: section
    objectName: "termViewGridImageSection"
    property string picture
    property string label
    visible: picture.trim().length > 0
    implicitHeight: visible ? image.height : 0

    Rectangle {
        id: image
        width: section.width
        height: section.width * 0.6
        radius: 8
        clip: true
        color: Theme.withOpacity(Theme.colors.onSurface, 0.04)
        WordPictureImage {
            anchors.fill: parent
            source: section.picture
        }
        Rectangle {
            visible: section.label.length > 0
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: caption.implicitWidth + 12
            height: caption.implicitHeight + 6
            radius: 4
            color: Theme.withOpacity("#000000", 0.6)
            Text {
                id: caption
                objectName: "termViewGridImageLabel"
                anchors.centerIn: parent
                text: section.label
                font: Theme.texts.labelSmall.font
                color: "white"
            }
        }
    }
}
