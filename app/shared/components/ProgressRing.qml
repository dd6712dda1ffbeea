import QtQuick
import QtQuick.Shapes

// An indeterminate circular progress ring: three quarters of a circle of the given stroke,
// turning once every 0.9 s while visible.
Item {
    id: ring
    objectName: "progressRing"
    property real size: 24
    property real strokeWidth: 2
    property color color: "black"
    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.fill: parent
        // smooth edges without a multisampled window
        layer.enabled: true
        layer.samples: 4
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: ring.visible
        }
        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.size / 2
                centerY: ring.size / 2
                radiusX: (ring.size - ring.strokeWidth) / 2
                radiusY: (ring.size - ring.strokeWidth) / 2
                startAngle: -90
                sweepAngle: 270
            }
        }
    }
}
