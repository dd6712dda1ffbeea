pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Two bursts of confetti over the whole screen, the second 500 ms after the first. Pieces
// fly up from the lower middle, spread and fall out of the screen. The layer never takes
// touches; with reduced motion nothing is played.
Item {
    id: confetti
    objectName: "resultConfetti"
    enabled: false
    property bool firstBurst: false
    property bool secondBurst: false
    readonly property var colours: ["#FE7254", "#2F54E2", "#D8BF42", "#66DE5D", "#FF8A2A"]

    Component.onCompleted: {
        if (Motion.reduced) return;
        confetti.firstBurst = true;
        secondTimer.start();
    }
    Timer {
        id: secondTimer
        interval: 500
        onTriggered: confetti.secondBurst = true
    }

    Repeater {
        model: 2
        delegate: Item {
            id: burst
            required property int index
            anchors.fill: parent
            readonly property bool playing: burst.index === 0 ? confetti.firstBurst : confetti.secondBurst
            visible: burst.playing && burst.t < 1
            property real t
            NumberAnimation on t { running: burst.playing; from: 0; to: 1; duration: 2400 }
            Repeater {
                model: 36
                delegate: Rectangle {
                    id: piece
                    required property int index
                    // A fixed spread per piece: its angle, speed and turn.
                    readonly property real angle: -Math.PI / 2 + ((piece.index * 37 + burst.index * 11) % 100 - 50) / 50 * 1.1
                    readonly property real speed: 0.9 + ((piece.index * 53) % 40) / 40
                    readonly property real flight: confetti.height * 0.75 * piece.speed
                    width: piece.index % 3 === 0 ? 8 : 7
                    height: piece.index % 3 === 0 ? 8 : 14
                    radius: piece.index % 3 === 0 ? 4 : 2
                    color: confetti.colours[(piece.index + burst.index) % 5]
                    x: confetti.width / 2 + Math.cos(piece.angle) * piece.flight * burst.t
                    y: confetti.height * 0.7 + Math.sin(piece.angle) * piece.flight * burst.t
                       + confetti.height * 1.2 * burst.t * burst.t
                    rotation: 540 * burst.t * (piece.index % 2 === 0 ? 1 : -1)
                    opacity: 1 - burst.t * burst.t
                }
            }
        }
    }
}
