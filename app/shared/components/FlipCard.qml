import QtQuick
import Tavirol

// A two-sided card that turns over on a tap, shrinks a little while pressed and bounces once
// after each turn. The owner fills `front` and `back`; the card knows nothing of their content.
// A tap taken by a tappable item inside a side does not turn the card.
Item {
    id: card
    objectName: "flipCard"

    property alias front: frontSide.data
    property alias back: backSide.data
    // Duration of one whole turn, in milliseconds.
    property alias speed: flip.speed
    // "horizontal" turns about the vertical axis, "vertical" about the horizontal one.
    property string direction: "horizontal"
    property alias flipDisabled: flip.flipDisabled
    // The side shown when the card is made; later changes are ignored.
    property alias side: flip.side
    readonly property bool frontShows: flip.frontShows
    // While set the front is drawn flat whatever side is up (a dragged copy of the card shows
    // its front); the side itself does not change, and the card shows it again once cleared.
    property bool showFront: false
    readonly property alias flipState: flip

    signal flipStarted()
    signal flipDone(bool frontShows)
    signal tappedWhileDisabled()

    function toggle() { flip.toggle(); }

    FlipCardState {
        id: flip
        instant: Motion.reduced
        onFlipStarted: card.flipStarted()
        onFlipDone: frontShows => card.flipDone(frontShows)
        onTappedWhileDisabled: card.tappedWhileDisabled()
    }

    Item {
        id: body
        anchors.fill: parent
        scale: flip.scale

        Item {
            id: frontSide
            objectName: "flipCardFront"
            anchors.fill: parent
            visible: card.showFront || flip.frontAngle < 89.5
            enabled: flip.frontShows
            transform: Rotation {
                origin.x: frontSide.width / 2
                origin.y: frontSide.height / 2
                axis.x: card.direction === "vertical" ? 1 : 0
                axis.y: card.direction === "vertical" ? 0 : 1
                axis.z: 0
                angle: card.showFront ? 0 : flip.frontAngle
            }
        }
        Item {
            id: backSide
            objectName: "flipCardBack"
            anchors.fill: parent
            visible: !card.showFront && flip.backAngle < 89.5
            enabled: !flip.frontShows
            transform: Rotation {
                origin.x: backSide.width / 2
                origin.y: backSide.height / 2
                axis.x: card.direction === "vertical" ? 1 : 0
                axis.y: card.direction === "vertical" ? 0 : 1
                axis.z: 0
                angle: flip.backAngle
            }
        }
    }

    TapHandler {
        id: tap
        // A long hold still ends in a tap, as a quick one does.
        longPressThreshold: 3600
        onPressedChanged: {
            if (tap.pressed)
                flip.tapDown();
        }
        onTapped: flip.tapUp()
        onCanceled: flip.tapCancel()
    }
}
