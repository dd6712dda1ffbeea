import QtQuick
import Tavirol

// The rounded box that holds the tiles of a section.
Rectangle {
    id: box
    default property alias tiles: rows.data
    width: parent ? parent.width : 0
    height: rows.height
    radius: 16
    color: Theme.colors.surface
    Column {
        id: rows
        width: box.width
    }
}
