pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// A sample term whose memory bar runs down in seconds, refreshed every 10 s. Nothing shows
// before the first term arrives; each refresh builds a fresh tile.
Item {
    id: view
    objectName: "spacedRepetitionDemonstrationTile"
    implicitHeight: demo.hasTerm ? tileLoader.tileHeight : 0

    SpacedRepetitionDemonstrationModel { id: demo }

    Repeater {
        id: tileLoader
        readonly property real tileHeight: count > 0 ? (itemAt(0) as Item).implicitHeight : 0
        model: demo.hasTerm ? [demo.tile.termKey] : []
        delegate: TermTile {
            width: view.width
            model: demo.tile
        }
    }
}
