import QtQuick
import QtQuick.Shapes
import Tavirol

// The speaker of the sound-only face: a loudspeaker with two sound waves. `progress` runs
// the sound animation from 0 to 1: the speaker gives a short push, then the inner and the
// outer wave grow out of it in turn. At rest (1) the whole speaker shows.
Item {
    id: glyph
    property color color: Theme.colors.primary
    property real progress: 1
    // Each wave's share of the animation: 0 hidden, 1 fully out.
    readonly property real innerWave: Math.max(0, Math.min(1, (glyph.progress - 0.15) / 0.35))
    readonly property real outerWave: Math.max(0, Math.min(1, (glyph.progress - 0.45) / 0.4))
    // The push: the speaker shrinks to 0.9 and springs back in the first quarter.
    readonly property real push: glyph.progress < 0.25 ? 1 - 0.1 * Math.sin(glyph.progress / 0.25 * Math.PI) : 1

    Shape {
        id: body
        anchors.fill: parent
        transform: Scale { origin.x: glyph.width * 0.32; origin.y: glyph.height / 2; xScale: glyph.push; yScale: glyph.push }
        ShapePath {
            fillColor: glyph.color
            strokeColor: "transparent"
            startX: glyph.width * 0.12; startY: glyph.height * 0.38
            PathLine { x: glyph.width * 0.3; y: glyph.height * 0.38 }
            PathLine { x: glyph.width * 0.52; y: glyph.height * 0.18 }
            PathLine { x: glyph.width * 0.52; y: glyph.height * 0.82 }
            PathLine { x: glyph.width * 0.3; y: glyph.height * 0.62 }
            PathLine { x: glyph.width * 0.12; y: glyph.height * 0.62 }
            PathLine { x: glyph.width * 0.12; y: glyph.height * 0.38 }
        }
    }
    Shape {
        objectName: "speakerInnerWave"
        anchors.fill: parent
        opacity: glyph.innerWave
        transform: Scale { origin.x: glyph.width * 0.52; origin.y: glyph.height / 2; xScale: 0.6 + 0.4 * glyph.innerWave; yScale: 0.6 + 0.4 * glyph.innerWave }
        ShapePath {
            fillColor: "transparent"
            strokeColor: glyph.color
            strokeWidth: glyph.width * 0.06
            capStyle: ShapePath.RoundCap
            startX: glyph.width * 0.64; startY: glyph.height * 0.36
            PathQuad { x: glyph.width * 0.64; y: glyph.height * 0.64; controlX: glyph.width * 0.74; controlY: glyph.height * 0.5 }
        }
    }
    Shape {
        objectName: "speakerOuterWave"
        anchors.fill: parent
        opacity: glyph.outerWave
        transform: Scale { origin.x: glyph.width * 0.52; origin.y: glyph.height / 2; xScale: 0.7 + 0.3 * glyph.outerWave; yScale: 0.7 + 0.3 * glyph.outerWave }
        ShapePath {
            fillColor: "transparent"
            strokeColor: glyph.color
            strokeWidth: glyph.width * 0.06
            capStyle: ShapePath.RoundCap
            startX: glyph.width * 0.74; startY: glyph.height * 0.24
            PathQuad { x: glyph.width * 0.74; y: glyph.height * 0.76; controlX: glyph.width * 0.92; controlY: glyph.height * 0.5 }
        }
    }
}
