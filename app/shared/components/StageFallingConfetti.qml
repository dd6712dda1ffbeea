import QtQuick
import Tavirol

// A piece of confetti that falls from y = −20 by `fallDistance` in each cycle, drifting 30
// sideways and turning 1.5 times; it fades over the last tenth of its cycle.
Rectangle {
    id: confetti
    property real clock: 0
    property real leftPos: 0
    property real fallDistance: 200
    property bool round: false
    property real period: 4
    property real phase: 0
    readonly property var motion: StageMath.fallingConfetti(clock, fallDistance, period, phase)
    x: leftPos + motion.dx
    y: -20 + motion.dy
    width: 8
    height: 12
    radius: round ? Math.min(width, height) / 2 : 2
    rotation: motion.rotation
    opacity: motion.opacity
}
