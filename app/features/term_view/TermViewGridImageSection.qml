import QtQuick
import Tavirol

// The picture of a term, as wide as the grid and scaled to that width, with an optional
// caption; nothing without one, and no room until it has loaded. It fades in and slides up
// from 0.15 of its height over 300 ms, 50 ms after it is there.
Item {
    id: section
    objectName: "termViewGridImageSection"
    property string picture
    property string label
    readonly property bool shown: picture.trim().length > 0 && image.shown
    visible: picture.trim().length > 0
    implicitHeight: section.shown ? image.height : 0

    Item {
        id: frame
        width: section.width
        height: image.height
        opacity: entrance.opacity
        transform: [entrance.translate]
        FadeVerticalSlide {
            id: entrance
            objectName: "termViewGridImageEntrance"
            target: frame
            index: 1
            delayMultiplier: 50
            slideFrom: 0.15
            active: section.shown
        }

        Rectangle {
            id: corners
            anchors.fill: parent
            radius: 8
            clip: true
            color: "transparent"
            WordPictureImage {
                id: image
                objectName: "termViewGridPicture"
                width: section.width
                // scaled to the width: the picture's own proportions
                height: image.shown && image.implicitWidth > 0 ? section.width * image.implicitHeight / image.implicitWidth : 0
                source: section.picture
                fillMode: Image.PreserveAspectFit
            }
        }
        Rectangle {
            visible: section.label.length > 0 && section.shown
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
