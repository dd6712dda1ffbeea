import QtQuick
import Tavirol

// One way to go on in a choice sheet: an icon in a small box, the title and its text, and
// a radio mark at the right, filled when selected. A tap anywhere runs `tapped`.
Rectangle {
    id: tile
    property string icon: "plus"
    property string title
    property string text
    property bool selected: false
    signal tapped()
    implicitHeight: Math.max(box.height, texts.implicitHeight) + 28
    radius: 18
    color: tile.selected ? Theme.withOpacity(Theme.colors.primaryContainer, 0.45) : Theme.colors.surfaceContainerHighest
    border.width: tile.selected ? 2 : 1
    border.color: tile.selected ? Theme.colors.primary : Theme.colors.outlineVariant
    Accessible.role: Accessible.RadioButton
    Accessible.name: tile.title
    Accessible.checked: tile.selected

    Rectangle {
        id: box
        x: 14
        y: 14
        width: 40
        height: 40
        radius: 12
        color: Theme.colors.surface
        LineIcon {
            anchors.centerIn: parent
            width: 22
            height: 22
            name: tile.icon
            color: Theme.colors.primary
        }
    }
    Column {
        id: texts
        x: box.x + box.width + 12
        y: 14
        width: tile.width - x - 50
        spacing: 4
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: tile.title
            font: Theme.texts.titleSmall.font
            color: Theme.colors.onSurface
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: tile.text
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
        }
    }
    Rectangle {
        objectName: "deckOptionMark"
        anchors.right: parent.right
        anchors.rightMargin: 14
        y: 14 + 8
        width: 22
        height: 22
        radius: 11
        color: "transparent"
        border.width: 2
        border.color: tile.selected ? Theme.colors.primary : Theme.colors.outline
        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            visible: tile.selected
            color: Theme.colors.primary
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped()
    }
}
