pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The welcome after sign-up: a garland of pennants swinging on a string, confetti shooting
// from the waving mascot.
MascotStage {
    id: stage
    objectName: "onboardingWelcomeStage"
    readonly property var colours: ["#2F54E2", "#D8BF42", "#FE7254", "#66DE5D"]
    designSize: Qt.size(390, 470)
    Accessible.ignored: true

    OnboardingGarlandString {
        id: garland
        width: 390
        height: 120
    }
    Repeater {
        model: OnboardingArtMath.pennants(garland.width, garland.height)
        delegate: OnboardingGarlandFlag {
            id: flag
            required property var modelData
            objectName: "garlandPennant"
            x: flag.modelData.x - width / 2
            y: flag.modelData.y
            width: 24
            height: 30
            transformOrigin: Item.Top
            rotation: flag.modelData.rotation + 360 * (-0.014 + 0.028 * StageMath.wave(stage.clock, 1.6, flag.modelData.phase))
            color: flag.modelData.color
        }
    }
    Rectangle {
        x: 105; y: 444; width: 180; height: 18; radius: 9
        color: Qt.rgba(0.086, 0.086, 0.075, 0.10)
    }
    ImageAsset {
        x: 75; y: 150; width: 240; height: 300
        transformOrigin: Item.Bottom
        rotation: 360 * (-0.007 + 0.014 * StageMath.wave(stage.clock, 1.2, 0))
        source: Assets.image("mascotWave")
    }
    Repeater {
        model: 8
        delegate: Rectangle {
            id: bit
            required property int index
            readonly property var motion: OnboardingArtMath.welcomeConfetti(stage.clock, bit.index)
            x: bit.motion.x - 4
            y: bit.motion.y - 6.5
            width: 8
            height: 13
            radius: 2
            rotation: bit.motion.rotation
            opacity: bit.motion.opacity
            color: stage.colours[bit.index % 4]
        }
    }
}
