pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The language's rank: "#rank" in huge pale digits behind confetti and the mascot holding a
// medal with the same rank, among three sparkles.
MascotStage {
    id: stage
    objectName: "onboardingMedalStage"
    property int rank: 6
    readonly property string medalText: OnboardingArtMath.medalText(stage.rank)
    designSize: Qt.size(390, 440)
    Accessible.ignored: true

    Text {
        id: backdrop
        objectName: "medalBackdropText"
        anchors.centerIn: parent
        text: stage.medalText
        font.family: Theme.texts.displayLarge.font.family
        font.weight: Font.Bold
        font.pixelSize: 400
        font.letterSpacing: -8
        color: "#F3E6AE"
        scale: Math.min(370 / Math.max(1, backdrop.implicitWidth), 420 / Math.max(1, backdrop.implicitHeight))
    }

    Repeater {
        model: [
            { x: 30, color: "#FE7254", period: 4.0, phase: 0.0, round: false },
            { x: 84, color: "#2F54E2", period: 4.8, phase: 1.1, round: true },
            { x: 140, color: "#D8BF42", period: 4.0, phase: 2.3, round: false },
            { x: 232, color: "#66DE5D", period: 3.2, phase: 0.6, round: false },
            { x: 286, color: "#2F54E2", period: 4.8, phase: 1.8, round: false },
            { x: 336, color: "#FE7254", period: 4.0, phase: 3.0, round: true },
            { x: 360, color: "#D8BF42", period: 6.0, phase: 0.2, round: false }
        ]
        delegate: StageFallingConfetti {
            required property var modelData
            clock: stage.clock
            leftPos: modelData.x
            fallDistance: 460
            round: modelData.round
            period: modelData.period
            phase: modelData.phase
            width: modelData.round ? 8 : 7
            height: modelData.round ? 8 : 14
            color: modelData.color
        }
    }

    Rectangle {
        x: 105; y: 408; width: 180; height: 18; radius: 9
        color: Qt.rgba(0.086, 0.086, 0.075, 0.10)
    }
    Item {
        id: mascot
        x: 75; y: 110; width: 240; height: 306
        transformOrigin: Item.Bottom
        scale: 1 + 0.03 * StageMath.wave(stage.clock, 3, 0)
        ImageAsset {
            anchors.fill: parent
            source: Assets.image("mascotMedal")
        }
        // the rank on the medal (the medal's centre in the picture)
        Text {
            objectName: "medalRankText"
            x: 120 - width / 2; y: 217 - height / 2
            text: stage.medalText
            font.family: Theme.texts.displayLarge.font.family
            font.weight: Font.Bold
            font.pixelSize: 23
            color: "#8A5A00"
            style: Text.Raised
            styleColor: Qt.rgba(1, 1, 1, 0.5)
        }
    }

    StageSparkle { clock: stage.clock; leftPos: 52; topPos: 120; size: 22; phase: 0; color: "#D8BF42" }
    StageSparkle { clock: stage.clock; leftPos: 318; topPos: 96; size: 18; phase: 0.6; color: "#D8BF42" }
    StageSparkle { clock: stage.clock; leftPos: 300; topPos: 250; size: 14; phase: 1.1; color: "#2F54E2" }
}
