import QtQuick
import Tavirol

// The picture of one goal card: the goal's painted backdrop, a ground shadow and the goal's
// mascot swaying, out of step with its neighbours.
MascotStage {
    id: stage
    objectName: "onboardingGoalArt"
    // the goal's value name ("masterTheBasics")
    property string goal
    property int goalIndex: 0
    designSize: Qt.size(300, 260)
    Accessible.ignored: true

    OnboardingGoalBackdropPainter {
        objectName: "goalBackdrop"
        width: 300
        height: 260
        goal: stage.goal
    }
    Rectangle {
        x: 80; y: 232; width: 140; height: 16; radius: 8
        color: Qt.rgba(0.086, 0.086, 0.075, 0.12)
    }
    ImageAsset {
        objectName: "goalMascot"
        x: 60; y: 50; width: 180; height: 192
        transformOrigin: Item.Bottom
        rotation: 360 * (-0.004 + 0.008 * StageMath.wave(stage.clock, 1.6, 0.2 * stage.goalIndex))
        source: Assets.image(OnboardingArtMath.goalPicture(stage.goal))
    }
}
