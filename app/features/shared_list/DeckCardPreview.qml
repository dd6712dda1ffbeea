import QtQuick
import Tavirol

// A deck's share card scaled into a frame of at most 216 × 384 that keeps its 9:16
// proportion, centred; a plain warm area of the same size until the card is ready.
Item {
    id: preview
    property bool ready: false
    property var cardProperties: ({})

    // The frame's soft shadow, drawn before the frame so that it shows around it.
    SoftShadow {
        objectName: "deckCardPreviewShadow"
        x: frame.x
        y: frame.y
        width: frame.width
        height: frame.height
        radius: 18
        color: "#2E161613"
        offsetY: 10
        blur: 30
        steps: 12
    }
    // Nothing clips the card: it is drawn with the frame's rounded corners (in its own
    // scale), so the corners are round, not cut square by a clip.
    Rectangle {
        id: frame
        objectName: "deckCardPreview"
        readonly property real boxWidth: Math.min(216, preview.width, preview.height * 0.5625)
        anchors.centerIn: parent
        width: frame.boxWidth
        height: frame.boxWidth / 0.5625
        radius: 18
        color: card.status === Loader.Ready ? "transparent" : "#FFF1DC"
        Accessible.ignored: true
        Loader {
            id: card
            objectName: "deckCardPreviewCard"
            width: 360
            height: 640
            scale: frame.width / 360
            transformOrigin: Item.TopLeft
            Component.onCompleted: card.reload()
            // the frame's radius in the card's own scale
            onLoaded: card.item.radius = Qt.binding(() => 18 * 360 / Math.max(1, frame.width))
            function reload() {
                if (!preview.ready) {
                    card.source = "";
                    return;
                }
                card.setSource("qrc:/Tavirol/features/share_card/DeckShareCard.qml", preview.cardProperties);
            }
            Connections {
                target: preview
                function onReadyChanged() { card.reload(); }
                function onCardPropertiesChanged() { card.reload(); }
            }
        }
    }
}
