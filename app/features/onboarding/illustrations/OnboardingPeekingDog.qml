import QtQuick
import Tavirol

// The mascot peeking over the bottom of a question page. It slides up when first shown,
// sways gently, and hops each time `trigger` changes (never at the first showing, never
// with reduced motion).
MascotStage {
    id: stage
    objectName: "onboardingPeekingDog"
    property var trigger
    // How many hops started (tests read it).
    property int hops: 0
    property real hopProgress: 1
    property var lastTrigger
    property bool shown: false
    designSize: Qt.size(150, 137)
    implicitWidth: 150
    implicitHeight: 137
    Accessible.ignored: true

    onTriggerChanged: {
        if (stage.shown && stage.trigger !== stage.lastTrigger && !Motion.reduced) {
            stage.hops++
            hopRun.restart()
        }
        stage.lastTrigger = stage.trigger
    }
    Component.onCompleted: {
        stage.lastTrigger = stage.trigger
        stage.shown = true
    }

    StageIntro { id: intro; duration: 900 }
    NumberAnimation {
        id: hopRun
        target: stage
        property: "hopProgress"
        from: 0
        to: 1
        duration: 450
    }

    ImageAsset {
        objectName: "peekingDogPicture"
        width: 150
        height: 137
        y: OnboardingArtMath.peekEntranceOffset(intro.progress) * 137 - (hopRun.running ? OnboardingArtMath.hop(stage.hopProgress) : 0)
        transformOrigin: Item.Bottom
        rotation: 360 * (-0.008 + 0.016 * StageMath.wave(stage.clock, 3.2, 0))
        source: Assets.image("mascotPeek")
    }
}
