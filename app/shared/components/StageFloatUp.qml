import QtQuick
import Tavirol

// A heart that floats up 190 over 2.4 s, drifting sideways and growing, fading in quickly
// and out slowly.
Item {
    id: floater
    property real clock: 0
    property real leftPos: 0
    property real topPos: 0
    property real size: 24
    property real drift: 0
    property real phase: 0
    property color color: "#FF6B8B"
    readonly property var motion: StageMath.floatUp(clock, drift, phase)
    x: leftPos + motion.dx
    y: topPos + motion.dy
    width: size
    height: size
    scale: motion.scale
    opacity: motion.opacity

    StageGlyph {
        anchors.fill: parent
        kind: StageGlyph.Heart
        color: floater.color
    }
}
