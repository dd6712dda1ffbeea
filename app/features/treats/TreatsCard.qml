import QtQuick
import Tavirol

// A card of the treats tabs: the content in a box of the card colour, corner radius 18.
Rectangle {
    id: card
    property real padding: 16
    default property alias content: inner.data
    implicitHeight: inner.childrenRect.height + 2 * padding
    radius: 18
    color: Theme.colors.surfaceContainerHighest
    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
