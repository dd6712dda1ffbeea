pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The mascot asking for a rating, with small hearts floating up; when `rated` turns true it
// hops and eight hearts burst out once (not with reduced motion).
MascotStage {
    id: stage
    objectName: "onboardingRatingStage"
    property bool rated: false
    property real celebration: -1
    designSize: Qt.size(390, 420)
    Accessible.ignored: true

    onRatedChanged: if (stage.rated && !Motion.reduced) celebrationRun.restart()
    NumberAnimation {
        id: celebrationRun
        target: stage
        property: "celebration"
        from: 0
        to: 1
        duration: 900
        onFinished: stage.celebration = -1
    }

    Rectangle {
        x: 105; y: 392; width: 180; height: 18; radius: 9
        color: Qt.rgba(0.086, 0.086, 0.075, 0.10)
    }
    ImageAsset {
        x: 75; y: 100 - (celebrationRun.running ? OnboardingArtMath.hop(stage.celebration) : 0)
        width: 240; height: 300
        transformOrigin: Item.Bottom
        scale: 1 + 0.035 * StageMath.wave(stage.clock, 1.2, 0)
        source: Assets.image("mascotFeedback")
    }
    Repeater {
        model: [{ drift: -70, size: 22, phase: 0 }, { drift: 60, size: 16, phase: 0.7 },
                { drift: -15, size: 18, phase: 1.4 }, { drift: 90, size: 14, phase: 2.1 }]
        delegate: HeartPainter {
            id: floater
            required property var modelData
            readonly property var motion: StageMath.floatUp(stage.clock, floater.modelData.drift, floater.modelData.phase)
            x: 195 - width / 2 + floater.motion.dx
            y: 210 - height / 2 + floater.motion.dy
            width: floater.modelData.size
            height: floater.modelData.size
            scale: floater.motion.scale
            opacity: floater.motion.opacity
            color: "#E5483A"
        }
    }
    Repeater {
        model: 8
        delegate: HeartPainter {
            id: burst
            required property int index
            objectName: "ratingBurstHeart"
            readonly property var motion: OnboardingArtMath.burstHeart(stage.celebration, burst.index)
            visible: burst.motion.visible
            x: 195 - 12 + burst.motion.x
            y: 210 - 12 + burst.motion.y
            width: 24
            height: 24
            scale: burst.motion.scale
            opacity: burst.motion.opacity
            color: burst.index % 2 === 0 ? "#E5483A" : "#F27A6E"
        }
    }
}
