pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The mascot on a summit under a high sun with rays, two drifting clouds and sparkles.
MascotStage {
    id: stage
    objectName: "onboardingSummitStage"
    designSize: Qt.size(390, 460)
    Accessible.ignored: true

    StageRays {
        clock: stage.clock
        centre: Qt.point(195, 130)
        radius: 240
        rays: 30
        gradientStop: 0.25
        color: "#F3E6AE"
    }
    Rectangle {
        x: 95; y: 30; width: 200; height: 200; radius: 100
        color: "#F6E39A"
    }
    Repeater {
        model: [{ x: 40, y: 70, s: 1, phase: 0 }, { x: 270, y: 40, s: 0.7, phase: 4 }]
        delegate: Item {
            id: cloud
            required property var modelData
            x: cloud.modelData.x + 24 * StageMath.wave(stage.clock, 8, cloud.modelData.phase) - 10
            y: cloud.modelData.y
            width: 90; height: 44
            scale: cloud.modelData.s
            Rectangle { x: 0; y: 22; width: 90; height: 22; radius: 11; color: "white" }
            Rectangle { x: 14; y: 6; width: 32; height: 32; radius: 16; color: "white" }
            Rectangle { x: 38; y: 0; width: 40; height: 40; radius: 20; color: "white" }
        }
    }
    ImageAsset {
        x: 45; y: 150; width: 300; height: 300
        transformOrigin: Item.Bottom
        scale: 1 + 0.025 * StageMath.wave(stage.clock, 3, 0)
        source: Assets.image("mascotSummit")
    }
    StageSparkle { clock: stage.clock; leftPos: 40; topPos: 200; size: 22; phase: 0; color: "#D8BF42" }
    StageSparkle { clock: stage.clock; leftPos: 330; topPos: 180; size: 16; phase: 0.5; color: "#D8BF42" }
    StageSparkle { clock: stage.clock; leftPos: 300; topPos: 300; size: 14; phase: 1; color: "#2F54E2" }
    StageSparkle { clock: stage.clock; leftPos: 70; topPos: 320; size: 12; phase: 0.3; color: "#D8BF42" }
}
