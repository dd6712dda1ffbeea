import QtQuick

// A row of items that scrolls sideways with bounce: 8 between neighbours, 32 at each end,
// aligned at their tops. `delegate` builds each item from `modelData` and `index`.
Flickable {
    id: scroller
    objectName: "horizontalScrollView"
    property alias model: items.model
    property alias delegate: items.delegate
    contentWidth: row.width
    contentHeight: row.height
    implicitHeight: row.height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true

    Row {
        id: row
        objectName: "horizontalScrollRow"
        leftPadding: 32
        rightPadding: 32
        spacing: 8
        Repeater {
            id: items
        }
    }
}
