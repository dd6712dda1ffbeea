import QtQuick
import QtQuick.Shapes
import Tavirol

// The whole screen tinted by the drag: light green or red growing to 70 %, and past the
// threshold a radial gradient from the strong colour at the centre to the tint, whose radius
// (1.75 times the shorter side at full) spreads over 200 ms when the strong colour comes and
// shrinks back over 200 ms when it goes. At radius 0 the tint shows alone.
Rectangle {
    id: background
    objectName: "flashcardsStackBackground"
    required property FlashcardsStackState dragState
    readonly property color tint: background.dragState.tint
    // The strong colour, or the tint when there is none.
    readonly property color centreColor: background.dragState.edgeColor
    readonly property bool hasEdge: background.dragState.hasEdge
    // What the last change of the strong colour is compared by.
    readonly property color seenEdge: background.hasEdge ? background.centreColor : "transparent"
    // The 200 ms animation's value, 0 to 1.
    property real spread: 0
    readonly property real gradientRadius: 1.75 * background.spread * Math.min(background.width, background.height)
    color: Theme.pageBackground

    onSeenEdgeChanged: {
        spreading.stop();
        const target = background.hasEdge ? 1 : 0;
        if (Motion.reduced) {
            background.spread = target;
            return;
        }
        spreading.from = 1 - target;
        spreading.to = target;
        spreading.start();
    }
    NumberAnimation {
        id: spreading
        objectName: "flashcardsStackSpread"
        target: background
        property: "spread"
        duration: 200
    }

    Rectangle {
        anchors.fill: parent
        color: background.tint
    }
    Shape {
        id: gradientShape
        objectName: "flashcardsStackGradient"
        anchors.fill: parent
        visible: background.gradientRadius > 0
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: background.width / 2
                centerY: background.height / 2
                centerRadius: Math.max(background.gradientRadius, 0.001)
                focalX: background.width / 2
                focalY: background.height / 2
                GradientStop { position: 0.0; color: background.centreColor }
                GradientStop { position: 1.0; color: background.tint }
            }
            startX: 0
            startY: 0
            PathLine { x: background.width; y: 0 }
            PathLine { x: background.width; y: background.height }
            PathLine { x: 0; y: background.height }
            PathLine { x: 0; y: 0 }
        }
    }
}
