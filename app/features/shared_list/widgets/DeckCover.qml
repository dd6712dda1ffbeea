pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// A deck's cover: up to four tiles, pictures when it has any (a picture that fails or may
// not be loaded shows the plain tile of its place), else its words in the cover palette,
// else one plain tile. Clipped to its corner radius.
Rectangle {
    id: cover
    property var urls: []
    property var words: []
    readonly property var tiles: DeckCoverKit.tiles(Array.from(cover.urls), Array.from(cover.words), cover.width, cover.height)
    implicitHeight: 56
    radius: 0
    clip: true
    color: "transparent"

    Repeater {
        model: cover.tiles
        delegate: Rectangle {
            id: tile
            required property var modelData
            required property int index
            objectName: "deckCoverTile"
            readonly property string kind: String(tile.modelData.kind)
            x: tile.modelData.x
            y: tile.modelData.y
            width: tile.modelData.width
            height: tile.modelData.height
            color: tile.modelData.background
            Image {
                objectName: "deckCoverPicture"
                anchors.fill: parent
                visible: tile.kind === "picture" && status === Image.Ready
                source: tile.kind === "picture" ? String(tile.modelData.text) : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
            }
            Text {
                objectName: "deckCoverWord"
                visible: tile.kind === "word"
                readonly property real size: Number(tile.modelData.fontSize)
                x: size / 2
                y: size / 2
                width: Math.max(0, tile.width - size)
                height: Math.max(0, tile.height - size)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: tile.kind === "word" ? String(tile.modelData.text) : ""
                font.family: Theme.texts.bodyMedium.font.family
                font.pixelSize: size
                font.weight: Font.DemiBold
                lineHeight: 1.15
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: tile.modelData.ink
            }
        }
    }
}
