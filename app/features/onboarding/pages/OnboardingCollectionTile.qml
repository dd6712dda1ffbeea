import QtQuick
import Tavirol

// One collection in a row: its picture (the deck cover when none can be shown) with the term
// counter, and its title in small type; it fades in and slides from a tenth of its height
// above, 150 ms × (animation index + 1) late.
Column {
    id: tile
    property var collection: ({})
    property int animationIndex: 0
    width: 80
    spacing: 4
    opacity: Motion.reduced ? 1 : 0
    transform: Translate { id: lift; y: Motion.reduced ? 0 : -0.1 * tile.height }

    SequentialAnimation {
        running: !Motion.reduced
        PauseAnimation { duration: 150 * (tile.animationIndex + 1) }
        ParallelAnimation {
            NumberAnimation { target: tile; property: "opacity"; to: 1; duration: 300 }
            NumberAnimation { target: lift; property: "y"; to: 0; duration: 300; easing.type: Easing.OutCubic }
        }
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
