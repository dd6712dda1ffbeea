import QtQuick
import QtQuick.Shapes
import Tavirol

// One ring of the milestone: a jagged circle (drawn here) in its tint that breathes around its
// size, starting after `delay`.
Item {
    id: ring
    property color tint: "#2F54E2"
    property real pulse: 0.1
    property int delay: 0
    property real phase: 0
    readonly property real breath: 1 + ring.pulse * Math.sin(2 * Math.PI * ring.phase - Math.PI / 2)

    SequentialAnimation {
        running: !Motion.reduced
        PauseAnimation { duration: ring.delay }
        NumberAnimation { target: ring; property: "phase"; from: 0; to: 1; duration: 1000; loops: Animation.Infinite }
    }

    Shape {
        anchors.fill: parent
        scale: ring.breath
        ShapePath {
            strokeColor: ring.tint
            strokeWidth: 5
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            PathPolyline {
                path: {
                    const pts = [];
                    const n = 36;
                    const r = ring.width / 2 - 6;
                    for (let i = 0; i <= n; ++i) {
                        const a = 2 * Math.PI * i / n;
                        const k = i % 2 === 0 ? 1 : 0.9;
                        pts.push(Qt.point(ring.width / 2 + r * k * Math.cos(a), ring.height / 2 + r * k * Math.sin(a)));
                    }
                    return pts;
                }
            }
        }
    }
}
