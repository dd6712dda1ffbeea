import QtQuick
import QtQuick.Shapes

// A rounded frame of dashes 6 long with gaps of 4, 2 wide.
Shape {
    id: box
    property real radius: 16
    property color color: "#2F54E2"
    readonly property real r: Math.min(box.radius, box.width / 2, box.height / 2)
    ShapePath {
        strokeColor: box.color
        strokeWidth: 2
        strokeStyle: ShapePath.DashLine
        dashPattern: [3, 2]
        fillColor: "transparent"
        startX: box.r; startY: 1
        PathLine { x: box.width - box.r; y: 1 }
        PathArc { x: box.width - 1; y: box.r; radiusX: box.r - 1; radiusY: box.r - 1 }
        PathLine { x: box.width - 1; y: box.height - box.r }
        PathArc { x: box.width - box.r; y: box.height - 1; radiusX: box.r - 1; radiusY: box.r - 1 }
        PathLine { x: box.r; y: box.height - 1 }
        PathArc { x: 1; y: box.height - box.r; radiusX: box.r - 1; radiusY: box.r - 1 }
        PathLine { x: 1; y: box.r }
        PathArc { x: box.r; y: 1; radiusX: box.r - 1; radiusY: box.r - 1 }
    }
}
