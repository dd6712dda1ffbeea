import QtQuick
import Tavirol

// A cream tile: its label at the top, its value (the content, shrunk to fit) at the bottom.
Rectangle {
    id: tile
    property string label
    default property alias content: valueBox.data
    height: 84
    radius: 18
    color: "#F4F0DE"

    Text {
        x: 12
        y: 10
        width: tile.width - 24
        text: tile.label
        elide: Text.ElideRight
        font: Theme.texts.bodySmall.font
        color: "#6E6A58"
    }
    Item {
        id: valueBox
        x: 12
        y: tile.height - 12 - height
        width: tile.width - 24
        height: 30
        scale: Math.min(1, valueBox.childrenRect.width > 0 ? valueBox.width / valueBox.childrenRect.width : 1)
        transformOrigin: Item.BottomLeft
    }
}
