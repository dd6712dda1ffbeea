pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The match-pairs card: translations on the left, terms on the right. Tiles report where
// they lie; a tap or a drag goes to MatchPairsFlashcardModel, which judges a drag by the point
// where the finger was released.
Item {
    id: card
    objectName: "matchPairsFlashcard"
    property string cardKey
    property bool isTop: false
    property QtObject stackModel: null
    readonly property MatchPairsFlashcardModel model: vm

    MatchPairsFlashcardModel {
        id: vm
        stack: card.stackModel
        cardKey: card.cardKey
        isTop: card.isTop
    }

    DecoratedFlashcard {
        id: frame
        anchors.fill: parent
        transform: FlashcardSuccessExitAnimation { card: frame; leaving: vm.finishing }

        Row {
            id: columns
            visible: card.isTop
            anchors.fill: parent
            opacity: card.isTop ? 1 : 0
            Behavior on opacity { enabled: !Motion.reduced; NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
            Repeater {
                model: ["translation", "origin"]
                delegate: Column {
                    id: column
                    required property string modelData
                    width: columns.width / 2
                    height: columns.height
                    Repeater {
                        // By count, so the tiles stay (and play their effects) while their states change.
                        model: (column.modelData === "origin" ? vm.originTiles : vm.translationTiles).length
                        delegate: MatchTile {
                            id: tileView
                            required property int index
                            readonly property var entry: (column.modelData === "origin" ? vm.originTiles : vm.translationTiles)[tileView.index] ?? {}
                            objectName: "matchTile_" + column.modelData + "_" + tileView.entry.id
                            side: column.modelData
                            wordId: tileView.entry.id
                            text: tileView.entry.text ?? ""
                            matched: tileView.entry.matched ?? false
                            justJoined: tileView.entry.justJoined ?? false
                            mismatched: tileView.entry.mismatched ?? false
                            candidate: tileView.entry.candidate ?? false
                            corner: tileView.entry.corner ?? "none"
                            draggingSide: vm.draggingSide
                            area: frame
                            width: column.width
                            height: Math.min(column.height / 5, card.height / 5)
                            onGeometryReported: (x, y, w, h) => vm.setTileRect(column.modelData, tileView.entry.id, x, y, w, h)
                            onTapped: vm.tileTapped(column.modelData, tileView.entry.id)
                            onDragBegan: vm.dragStarted(column.modelData, tileView.entry.id)
                            onReleasedAt: (x, y) => vm.dragReleased(x, y)
                        }
                    }
                }
            }
        }
    }
}
