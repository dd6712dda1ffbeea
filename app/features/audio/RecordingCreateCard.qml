import QtQuick
import Tavirol

// A card of the two kinds of recording: the picture, the title and description in the
// primary colour, a chevron; a tap anywhere runs `tapped`.
Rectangle {
    id: card
    property string picture
    property string title
    property string description
    signal tapped()
    implicitWidth: 358
    implicitHeight: Math.max(112, texts.implicitHeight + 32)
    radius: 24
    color: Theme.colors.surface
    border.width: 1
    border.color: Theme.colors.primary

    ImageAsset {
        id: art
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        height: 80
        width: 120
        fillMode: Image.PreserveAspectFit
        source: Assets.image(card.picture)
        Accessible.ignored: true
    }
    Column {
        id: texts
        anchors { left: art.right; leftMargin: 12; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 4
        Text {
            width: parent.width
            text: card.title
            wrapMode: Text.WordWrap
            font: Theme.texts.titleLarge.font
            color: Theme.colors.primary
        }
        Text {
            width: parent.width
            text: card.description
            wrapMode: Text.WordWrap
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.primary
        }
    }
    Image {
        id: chevron
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        width: 24
        height: 24
        sourceSize.width: 24
        sourceSize.height: 24
        source: Assets.icon("chevronRight16")
    }
    MouseArea {
        anchors.fill: parent
        onClicked: card.tapped()
    }
}
