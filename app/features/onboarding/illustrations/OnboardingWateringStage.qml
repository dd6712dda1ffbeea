pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The mascot watering a plant that shows the daily time: a sprout (none or 5 minutes), a
// bush (10) or a tree (15 or more); a new plant grows in with an elastic ease.
MascotStage {
    id: stage
    objectName: "onboardingWateringStage"
    // the LearningTime value name, "" before a choice
    property string learningTime
    readonly property string plant: OnboardingArtMath.plantFor(stage.learningTime)
    designSize: Qt.size(390, 290)
    Accessible.ignored: true

    onPlantChanged: if (!Motion.reduced) growIn.restart()

    Rectangle {
        x: 30; y: 262; width: 330; height: 22; radius: 11
        color: Qt.rgba(1, 1, 1, 0.10)
    }
    ImageAsset {
        id: plantPicture
        objectName: "wateringPlant"
        x: 240; y: 140; width: 120; height: 134
        transformOrigin: Item.Bottom
        source: Assets.image(stage.plant)
        NumberAnimation on scale { id: growIn; from: 0; to: 1; duration: 600; easing.type: Easing.OutElastic; running: false }
    }
    ImageAsset {
        x: 10; y: 40; width: 220; height: 236
        source: Assets.image("mascotWatering")
        transform: Rotation {
            origin.x: 96
            origin.y: 236
            angle: 360 * (-0.004 + 0.010 * StageMath.wave(stage.clock, 1.6, 0))
        }
    }
    Repeater {
        model: 4
        delegate: Rectangle {
            id: drop
            required property int index
            readonly property var motion: OnboardingArtMath.wateringDrop(stage.clock, drop.index)
            x: drop.motion.x - 3
            y: drop.motion.y - 4.5
            width: 6
            height: 9
            radius: 3
            color: "#BFD3FF"
            opacity: drop.motion.opacity
        }
    }
}
