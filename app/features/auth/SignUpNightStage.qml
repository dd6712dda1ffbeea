pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Shapes
import Tavirol

// The sign-up intro's night sky: a gradient, twelve twinkling stars, two sparkles, two
// shooting stars, a glow and the mascot with its backpack, bobbing. Laid out on a 390 by
// 340 stage that scales to the width, at the bottom centre below `contentTop`; every motion
// comes from the stage clock through AuthKit.
Item {
    id: night
    objectName: "signUpNightStage"
    property real contentTop: 0
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#101B57" }
            GradientStop { position: 0.55; color: "#1F3399" }
            GradientStop { position: 1; color: Theme.colors.primary }
        }
    }

    MascotStage {
        id: stage
        designSize: Qt.size(390, 340)
        width: night.width
        height: Math.min(night.height - night.contentTop, night.width * 340 / 390)
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter

        Repeater {
            model: AuthKit.stars
            delegate: Rectangle {
                id: star
                required property var modelData
                required property int index
                x: star.modelData.left
                y: star.modelData.top
                width: star.modelData.size
                height: star.modelData.size
                radius: width / 2
                color: "white"
                opacity: AuthKit.starOpacity(star.index, stage.clock)
            }
        }
        StageSparkle { clock: stage.clock; leftPos: 248; topPos: 16; size: 18; phase: 0; color: "white" }
        StageSparkle { clock: stage.clock; leftPos: 56; topPos: 126; size: 14; phase: 1.3; color: "white" }
        Repeater {
            model: [Qt.point(-40, 30), Qt.point(80, -10)]
            delegate: Rectangle {
                id: streak
                required property point modelData
                required property int index
                readonly property var motion: AuthKit.shootingStar(streak.index, stage.clock)
                x: streak.modelData.x + streak.motion.dx
                y: streak.modelData.y + streak.motion.dy
                width: 90
                height: 2
                radius: 1
                rotation: 0.41 * 180 / Math.PI
                transformOrigin: Item.Left
                opacity: streak.motion.opacity
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: "white" }
                }
            }
        }
        // The glow under the mascot: an ellipse 240 by 28 with a radial fade from white at
        // 28 % to nothing at 0.7 of its radius (a circle squeezed to the ellipse).
        Shape {
            objectName: "nightStageGlow"
            x: 75
            y: 312
            width: 240
            height: 240
            transform: Scale { yScale: 28 / 240 }
            ShapePath {
                strokeColor: "transparent"
                fillGradient: RadialGradient {
                    centerX: 120; centerY: 120; centerRadius: 120
                    focalX: 120; focalY: 120
                    GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.28) }
                    GradientStop { position: 0.7; color: Qt.rgba(1, 1, 1, 0) }
                    GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
                }
                PathAngleArc { centerX: 120; centerY: 120; radiusX: 120; radiusY: 120; startAngle: 0; sweepAngle: 360 }
            }
        }
        ImageAsset {
            id: mascot
            objectName: "nightStageMascot"
            x: 95
            width: 200
            height: 260
            y: 36 - AuthKit.mascotLift(stage.clock) * mascot.height
            source: Assets.image("mascotBackpack")
        }
    }
}
