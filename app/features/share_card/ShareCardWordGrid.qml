pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tavirol

// The word tiles of a framed card, two per row in as many rows as its height holds (at
// most three), each turned a little. When not every word fits, or the list stands for more
// words than it holds, the last place is a dashed tile with the number left over.
Item {
    id: grid
    objectName: "shareCardWordGrid"
    // [{word, meaning}]
    property var words: []
    // The number of words the card stands for (can exceed the list).
    property real total: 0
    property color accentColor: "#2F54E2"
    readonly property var fit: ShareCardLayout.gridFit(grid.total, Array.from(grid.words).length, grid.height)
    readonly property real tileWidth: (grid.width - 10) / 2

    Repeater {
        model: Array.from(grid.words).slice(0, Number(grid.fit.shown))
        delegate: Rectangle {
            id: tile
            objectName: "shareCardWordLine"
            required property var modelData
            required property int index
            x: (tile.index % 2) * (grid.tileWidth + 10)
            y: Math.floor(tile.index / 2) * 72
            width: grid.tileWidth
            height: 62
            radius: 16
            rotation: tile.index % 2 === 0 ? -1.5 : 1.5
            antialiasing: true
            color: "#FFFFFF"
            SoftShadow {
                z: -1
                anchors.fill: parent
                radius: parent.radius
                color: "#0F161613"
                offsetY: 4
                blur: 10
            }
            Column {
                x: 14
                width: tile.width - 28
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                ShareCardText {
                    width: parent.width
                    size: 18
                    weight: Font.Bold
                    color: "#2F54E2"
                    text: String(tile.modelData.word)
                }
                ShareCardText {
                    width: parent.width
                    size: 13
                    color: "#5E5A4A"
                    text: String(tile.modelData.meaning)
                }
            }
        }
    }
    Item {
        id: more
        objectName: "shareCardMoreTile"
        visible: Number(grid.fit.leftOver) > 0
        readonly property int place: Number(grid.fit.shown)
        x: (more.place % 2) * (grid.tileWidth + 10)
        y: Math.floor(more.place / 2) * 72
        width: grid.tileWidth
        height: 62
        ShareCardDashedBox {
            anchors.fill: parent
            radius: 16
            color: grid.accentColor
        }
        ShareCardText {
            anchors.centerIn: parent
            width: parent.width - 16
            horizontalAlignment: Text.AlignHCenter
            size: 16
            weight: Font.DemiBold
            color: grid.accentColor
            text: I18n.tArgs("share_card.more", [String(Number(grid.fit.leftOver))])
        }
    }
}
