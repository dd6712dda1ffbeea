import QtQuick
import QtQuick.Shapes
import Tavirol

// The speaker of the sound-only face: a loudspeaker with two sound waves.
Shape {
    id: glyph
    property color color: Theme.colors.primary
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
    ShapePath {
        fillColor: "transparent"
        strokeColor: glyph.color
        strokeWidth: glyph.width * 0.06
        capStyle: ShapePath.RoundCap
        startX: glyph.width * 0.64; startY: glyph.height * 0.36
        PathQuad { x: glyph.width * 0.64; y: glyph.height * 0.64; controlX: glyph.width * 0.74; controlY: glyph.height * 0.5 }
    }
    ShapePath {
        fillColor: "transparent"
        strokeColor: glyph.color
        strokeWidth: glyph.width * 0.06
        capStyle: ShapePath.RoundCap
        startX: glyph.width * 0.74; startY: glyph.height * 0.24
        PathQuad { x: glyph.width * 0.74; y: glyph.height * 0.76; controlX: glyph.width * 0.92; controlY: glyph.height * 0.5 }
    }
}
