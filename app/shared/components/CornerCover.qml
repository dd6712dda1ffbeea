import QtQuick
import QtQuick.Shapes

// Covers the four corners outside a rounded rectangle of `radius` with `color`: laid over
// content on a backdrop of that colour, the content reads as clipped to the radius. It takes
// no touches.
Shape {
    id: cover
    objectName: "cornerCover"
    property real radius: 16
    property color color: "white"
    readonly property real r: Math.min(cover.radius, cover.width / 2, cover.height / 2)
    enabled: false
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeWidth: -1
        fillColor: cover.color
        startX: 0; startY: 0
        PathLine { x: cover.r; y: 0 }
        PathArc { x: 0; y: cover.r; radiusX: cover.r; radiusY: cover.r; direction: PathArc.Counterclockwise }
        PathLine { x: 0; y: 0 }
    }
    ShapePath {
        strokeWidth: -1
        fillColor: cover.color
        startX: cover.width; startY: 0
        PathLine { x: cover.width; y: cover.r }
        PathArc { x: cover.width - cover.r; y: 0; radiusX: cover.r; radiusY: cover.r; direction: PathArc.Counterclockwise }
        PathLine { x: cover.width; y: 0 }
    }
    ShapePath {
        strokeWidth: -1
        fillColor: cover.color
        startX: cover.width; startY: cover.height
        PathLine { x: cover.width - cover.r; y: cover.height }
        PathArc { x: cover.width; y: cover.height - cover.r; radiusX: cover.r; radiusY: cover.r; direction: PathArc.Counterclockwise }
        PathLine { x: cover.width; y: cover.height }
    }
    ShapePath {
        strokeWidth: -1
        fillColor: cover.color
        startX: 0; startY: cover.height
        PathLine { x: 0; y: cover.height - cover.r }
        PathArc { x: cover.r; y: cover.height; radiusX: cover.r; radiusY: cover.r; direction: PathArc.Counterclockwise }
        PathLine { x: 0; y: cover.height }
    }
}
