import QtQuick
import Tavirol

// One collection of a catalogue row: its picture (the deck cover when none can be shown)
// with the word counter, and its title on at most two lines. A tap opens its sheet.
Column {
    id: tile
    objectName: "exploreCollectionTile_" + String(tile.collection.id ?? "")
    property var collection: ({})
    property int animationIndex: 0
    signal tapped()
    width: 160
    spacing: 8
    // The staggered entrance one step of 150 ms after its place in the row.
    opacity: entrance.opacity
    transform: [entrance.translate]
    FadeVerticalSlide {
        id: entrance
        objectName: "exploreCollectionTileEntrance"
        target: tile
        index: tile.animationIndex + 1
        delayMultiplier: 150
    }

    Rectangle {
        width: 160
        height: 120
        radius: 16
        color: Theme.colors.primaryContainer
        clip: true
        CollectionImageView {
            width: 158
            height: 120
            imageKey: String(tile.collection.id ?? "")
            thumbnailUrl: tile.collection.thumbnailUrl ?? ""
            imageUrl: tile.collection.imageUrl ?? ""
            fallback: Component {
                ImageAsset { width: 158; height: 120; fillMode: Image.PreserveAspectCrop; source: Assets.image("publicDeckCover") }
            }
        }
        ExploreTermsCounterChip {
            x: 8
            y: 8
            count: tile.collection.count ?? 0
        }
        MouseArea {
            anchors.fill: parent
            onClicked: tile.tapped()
        }
    }
    Text {
        width: 160
        text: tile.collection.title ?? ""
        maximumLineCount: 2
        elide: Text.ElideRight
        wrapMode: Text.WordWrap
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurface
    }
}
