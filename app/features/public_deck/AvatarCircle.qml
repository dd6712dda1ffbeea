import QtQuick
import Tavirol

// An owner's picture in a circle with a thin border; without a picture, or when it does
// not load, a person outline. `colorName` is "onPrimary" or "onSurface".
Item {
    id: avatar
    property string source: ""
    property real size: 16
    property string colorName: "onPrimary"
    readonly property color tint: avatar.colorName === "onSurface" ? Theme.colors.onSurface : Theme.colors.onPrimary
    readonly property bool showsPicture: photo.ready
    width: avatar.size
    height: avatar.size

    AvatarPhoto {
        id: photo
        objectName: "avatarCirclePhoto"
        anchors.fill: parent
        // another learner's picture: web addresses only
        othersPicture: true
        source: avatar.source
        opacity: photo.ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.color: avatar.tint
        border.width: 1
    }
    // the rounded person outline
    Item {
        objectName: "avatarCirclePerson"
        anchors.centerIn: parent
        readonly property real side: avatar.size - avatar.size / 4 - 2
        width: side
        height: side
        visible: !photo.ready
        Rectangle {
            x: parent.side * 0.3
            y: 0
            width: parent.side * 0.4
            height: width
            radius: width / 2
            color: "transparent"
            border.color: avatar.tint
            border.width: 1
        }
        Rectangle {
            x: parent.side * 0.1
            y: parent.side * 0.5
            width: parent.side * 0.8
            height: parent.side * 0.5
            radius: height / 2
            color: "transparent"
            border.color: avatar.tint
            border.width: 1
        }
    }
}
