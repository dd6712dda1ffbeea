import QtQuick
import Tavirol

// One collection in a row: its picture (the deck cover when none can be shown) with the term
// counter, and its title in small type; it comes in with the staggered entrance, steps of
// 150 ms, one step after its animation index.
Column {
    id: tile
    property var collection: ({})
    property int animationIndex: 0
    width: 80
    spacing: 4
    opacity: entrance.opacity
    transform: [entrance.translate]
    FadeVerticalSlide {
        id: entrance
        objectName: "collectionTileEntrance"
        target: tile
        index: tile.animationIndex + 1
        delayMultiplier: 150
    }

    Rectangle {
        objectName: "collectionTilePicture"
        width: 80
        height: 60
        radius: 8
        color: Theme.colors.primaryContainer
        clip: true
        CollectionImageView {
            width: 79
            height: 60
            imageKey: String(tile.collection.id ?? "")
            thumbnailUrl: tile.collection.thumbnailUrl ?? ""
            imageUrl: tile.collection.imageUrl ?? ""
            fallback: Component {
                ImageAsset { width: 79; height: 60; fillMode: Image.PreserveAspectCrop; source: Assets.image("publicDeckCover") }
            }
        }
        // the picture's corners, radius 8, on the row's surface
        CornerCover {
            anchors.fill: parent
            radius: 8
            color: Theme.colors.surface
        }
        OnboardingTermsCounterChip {
            x: 4
            y: 4
            count: tile.collection.count ?? 0
        }
    }
    Text {
        width: 80
        height: Math.min(implicitHeight, 36)
        clip: true
        text: tile.collection.title ?? ""
        wrapMode: Text.WordWrap
        font.family: Theme.texts.bodySmall.font.family
        font.pixelSize: 9
        color: Theme.colors.onSurface
    }
}
