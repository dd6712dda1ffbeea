import QtQuick
import Tavirol

// One term of a legacy public deck: its small picture (by the English equivalent), the
// text in bold, the translation and the example with the term highlighted, and at the end
// either the choosing mark ("add", "chosen" or "have") or the drag handle (whose list
// handles the dragging).
Item {
    id: tile
    objectName: "publicDeckViewWordTile"
    property string text
    property string translation
    property string example
    property string english
    // "", "mark" or "drag".
    property string trailingKind: ""
    property string mark: "add"
    property string markName: ""
    // The colour the tile lies on: the picture's rounded corners are cut out in it.
    property color backgroundColor: Theme.colors.surface
    signal markClicked()
    width: parent ? parent.width : 326
    implicitHeight: Math.max(column.implicitHeight, picture.visible ? picture.height : 0, trailing.height)

    PublicDeckTermPicture {
        id: lookup
        english: tile.english
    }
    // The picture, 69 square with corners of 8; a file that cannot be drawn leaves an empty
    // square of 48.
    Item {
        id: picture
        objectName: "publicDeckTermPicture"
        readonly property bool broken: image.status === Image.Error
        anchors.verticalCenter: parent.verticalCenter
        visible: String(lookup.file) !== ""
        width: !visible ? 0 : broken ? 48 : 69
        height: broken ? 48 : 69
        Image {
            id: image
            anchors.fill: parent
            visible: !picture.broken
            source: lookup.file
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        // The corners: a ring in the background colour whose inner edge is rounded by 8.
        Rectangle {
            visible: !picture.broken
            anchors.fill: parent
            anchors.margins: -8
            radius: 16
            color: "transparent"
            border.width: 8
            border.color: tile.backgroundColor
        }
    }
    Column {
        id: column
        anchors { left: picture.right; leftMargin: picture.visible ? 16 : 0; right: trailing.left; rightMargin: trailing.width > 0 ? 8 : 0; verticalCenter: parent.verticalCenter }
        spacing: 4
        Text {
            objectName: "publicDeckTermText"
            width: parent.width
            text: tile.text
            font.family: Theme.texts.bodyMedium.font.family
            font.pixelSize: Theme.texts.bodyMedium.font.pixelSize
            font.weight: Font.Bold
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: tile.translation
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        HighlightedExampleText {
            width: parent.width
            visible: tile.example !== ""
            example: tile.example
            highlightedWord: tile.text
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }
    Item {
        id: trailing
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: tile.trailingKind === "mark" ? 40 : tile.trailingKind === "drag" ? 32 : 0
        height: width

        Rectangle {
            objectName: tile.markName
            visible: tile.trailingKind === "mark"
            anchors.fill: parent
            radius: 20
            color: tile.mark === "have" ? Theme.uniqueColors.successContainer
                   : tile.mark === "chosen" ? Theme.colors.primary : Theme.colors.tertiary
            Text {
                anchors.centerIn: parent
                text: tile.mark === "add" ? "+" : "✓"
                font.pixelSize: 20
                font.bold: true
                color: tile.mark === "have" ? Theme.uniqueColors.successDark
                       : tile.mark === "chosen" ? Theme.colors.onPrimary : Theme.colors.onTertiary
            }
            MouseArea {
                anchors.fill: parent
                enabled: tile.mark !== "have"
                onClicked: {
                    AppHaptics.selectionClick()
                    tile.markClicked()
                }
            }
        }
        Item {
            objectName: tile.markName
            visible: tile.trailingKind === "drag"
            anchors.fill: parent
            Image {
                anchors.centerIn: parent
                width: 16
                height: 16
                source: Assets.icon("dragHandler16")
            }
        }
    }
}
