import QtQuick
import Tavirol

// A rounded, outlined card around a grid. Collapsed it shows the top 130 of its content
// under a fade in its own colour; a tap anywhere calls `tapped`.
Rectangle {
    id: card
    objectName: "termViewCard"
    default property alias content: holder.data
    property bool expanded
    signal tapped()
    radius: 16
    border.width: 1
    border.color: Theme.withOpacity(Theme.colors.outline, 0.32)
    clip: true
    height: expanded ? holder.childrenRect.height + 12 + 24 : 130
    Behavior on height { NumberAnimation { duration: 300 } }

    // Collapsed, the content is drawn through an opaque layer between the rounded corners:
    // the software renderer does not clip shapes (the speakers), which would otherwise show
    // below the card.
    Rectangle {
        id: viewport
        x: 6
        y: 4
        width: card.width - 12
        height: Math.max(0, card.height - 8)
        color: card.color
        clip: !card.expanded
        layer.enabled: !card.expanded

        Item {
            id: holder
            x: 6
            y: 8
            width: card.width - 24
            height: childrenRect.height
        }
    }

    Rectangle {
        visible: !card.expanded
        anchors.fill: parent
        radius: card.radius
        gradient: Gradient {
            GradientStop { position: 0.7; color: Theme.withOpacity(card.color, 0) }
            GradientStop { position: 0.9; color: Theme.withOpacity(card.color, 0.8) }
            GradientStop { position: 1.0; color: card.color }
        }
    }

    TapHandler { onTapped: card.tapped() }
}
