import QtQuick
import Tavirol

// One word of a collection in a pick card: its text and translation, the definition and the
// example when the display choices show them, and a check box that is ticked when selected,
// filled when the deck already holds the word, and absent when the word cannot be picked (a
// blank text or translation).
Rectangle {
    id: tile
    property string wordText
    property string wordTranslation
    property string wordPrefix
    property string wordDefinition
    property string wordExample
    property bool isPickable: true
    property bool isPresent: false
    property bool isSelected: false
    signal toggled()
    signal tapped()
    height: Math.max(72, texts.implicitHeight + 24)
    radius: 16
    color: "white"
    border.width: tile.isSelected ? 2 : 0
    border.color: Theme.colors.primary
    SoftShadow { anchors.fill: parent; z: -1; radius: 16 }

    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped()
    }
    Column {
        id: texts
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 88
        spacing: 4
        Text {
            width: parent.width
            text: (tile.wordPrefix.length > 0 ? tile.wordPrefix + " " : "") + tile.wordText
            elide: Text.ElideRight
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
        }
        Text {
            width: parent.width
            text: tile.wordTranslation
            elide: Text.ElideRight
            font: Theme.texts.bodyMedium.font
            color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
        }
        Text {
            objectName: tile.objectName + "_definition"
            visible: tile.wordDefinition.length > 0
            width: parent.width
            text: tile.wordDefinition
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
        }
        Text {
            objectName: tile.objectName + "_example"
            visible: tile.wordExample.length > 0
            width: parent.width
            text: tile.wordExample
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.family: Theme.texts.bodyMedium.font.family
            font.pixelSize: Theme.texts.bodyMedium.font.pixelSize
            font.italic: true
            color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
        }
    }
    Rectangle {
        objectName: tile.objectName + "_check"
        visible: tile.isPickable
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        radius: 8
        color: tile.isPresent ? Theme.withOpacity(Theme.colors.primary, 0.3)
                            : tile.isSelected ? Theme.colors.primary : "transparent"
        border.width: tile.isSelected || tile.isPresent ? 0 : 2
        border.color: Theme.withOpacity(Theme.colors.onSurface, 0.3)
        Text {
            anchors.centerIn: parent
            visible: tile.isSelected || tile.isPresent
            text: "✓"
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onPrimary
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            enabled: !tile.isPresent
            onClicked: tile.toggled()
        }
    }
}
