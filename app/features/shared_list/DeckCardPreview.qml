import QtQuick
import Tavirol

// A deck's share card scaled into a frame of at most 216 × 384 that keeps its 9:16
// proportion, centred; a plain warm area of the same size until the card is ready.
Item {
    id: preview
    property bool ready: false
    property var cardProperties: ({})

    Rectangle {
        id: frame
        objectName: "deckCardPreview"
        readonly property real boxWidth: Math.min(216, preview.width, preview.height * 0.5625)
        anchors.centerIn: parent
        width: frame.boxWidth
        height: frame.boxWidth / 0.5625
        radius: 18
        color: "#FFF1DC"
        clip: true
        Accessible.ignored: true
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 10
            radius: 18
            color: "#2E161613"
        }
        Loader {
            id: card
            objectName: "deckCardPreviewCard"
            width: 360
            height: 640
            scale: frame.width / 360
            transformOrigin: Item.TopLeft
            Component.onCompleted: card.reload()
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
