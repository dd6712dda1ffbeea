import QtQuick
import QtQuick.Shapes

// A small padlock in the given colour.
Shape {
    id: lock
    property color color: "#6B6B6B"
    implicitWidth: 12
    implicitHeight: 12
    ShapePath {
        fillColor: "transparent"
        strokeColor: lock.color
        strokeWidth: Math.max(1, lock.width / 8)
        capStyle: ShapePath.RoundCap
        scale: Qt.size(lock.width / 12, lock.height / 12)
        PathSvg { path: "M3.5 5.5 V4 A2.5 2.5 0 0 1 8.5 4 V5.5" }
    }
    ShapePath {
        fillColor: lock.color
        strokeColor: "transparent"
        scale: Qt.size(lock.width / 12, lock.height / 12)
        PathSvg { path: "M2.5 5.5 H9.5 V11 H2.5 Z" }
    }
}
