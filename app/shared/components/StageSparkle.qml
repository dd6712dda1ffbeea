import QtQuick
import Tavirol

// A four-pointed star that twinkles with the stage clock (1.6 s wave): opacity 0.45...1,
// scale 0.55...1 about its centre.
StageGlyph {
    id: sparkle
    property real leftPos: 0
    property real topPos: 0
    property real size: 16
    readonly property var motion: StageMath.sparkle(clock, phase)
    kind: StageGlyph.Sparkle
    x: leftPos
    y: topPos
    width: size
    height: size
    opacity: motion.opacity
    scale: motion.scale
}
