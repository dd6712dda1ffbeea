pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// Falling flakes over a height, looping every 42 s (the fall periods 6 and 7 divide it).
// Nothing shows with reduced motion; it takes no touches.
Item {
    id: snowfall
    // [{delay, left, seconds, size}]
    property var flakes: []
    property real fallHeight: 260
    property string shape: "dot"  // "dot" or "star"
    property real clock
    visible: !Motion.reduced
    enabled: false

    NumberAnimation on clock {
        running: snowfall.visible
        from: 0; to: 42; duration: 42000
        loops: Animation.Infinite
    }
    Repeater {
        model: snowfall.flakes
        delegate: Item {
            id: flake
            required property var modelData
            readonly property real phase: {
                const p = ((snowfall.clock - modelData.delay) / modelData.seconds) % 1
                return p < 0 ? p + 1 : p
            }
            x: modelData.left + 20 * phase
            y: (snowfall.fallHeight + 20) * phase - 20
            width: modelData.size
            height: modelData.size
            rotation: 240 * phase
            Rectangle {
                anchors.fill: parent
                visible: snowfall.shape === "dot"
                radius: width / 2
                color: "#CFEBFA"
            }
            Canvas {
                anchors.fill: parent
                visible: snowfall.shape === "star"
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const c = width / 2
                    const r = 0.42 * width
                    ctx.strokeStyle = "#9FD6F3"
                    ctx.lineWidth = width / 12
                    ctx.lineCap = "round"
                    for (const deg of [90, 150, 210]) {
                        const a = deg * Math.PI / 180
                        ctx.beginPath()
                        ctx.moveTo(c - r * Math.cos(a), c - r * Math.sin(a))
                        ctx.lineTo(c + r * Math.cos(a), c + r * Math.sin(a))
                        ctx.stroke()
                    }
                }
            }
        }
    }
}
