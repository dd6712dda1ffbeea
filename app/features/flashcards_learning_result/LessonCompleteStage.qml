pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The scene over every lesson summary (design 390 × 364): five bursts, four columns of
// falling confetti, and the finishing mascot bobbing over its shadow. Decorative only.
MascotStage {
    id: stage
    objectName: "lessonCompleteStage"
    designSize: Qt.size(390, 364)
    implicitWidth: 390
    implicitHeight: 364
    Accessible.ignored: true
    readonly property real bob: StageMath.wave(stage.clock * 48, 1.2, 0)

    Repeater {
        model: [
            { "c": Qt.point(75, 105), "r": 65, "col": "#FE7254", "p": 1.6, "ph": 0.0 },
            { "c": Qt.point(315, 85), "r": 65, "col": "#2F54E2", "p": 1.6, "ph": 0.5 },
            { "c": Qt.point(65, 285), "r": 55, "col": "#D8BF42", "p": 2.4, "ph": 1.0 },
            { "c": Qt.point(327, 275), "r": 60, "col": "#FE7254", "p": 2.4, "ph": 1.3 },
            { "c": Qt.point(195, 45), "r": 50, "col": "#D8BF42", "p": 1.6, "ph": 0.8 }
        ]
        delegate: StageBurst {
            required property var modelData
            centre: modelData.c
            radius: modelData.r
            color: modelData.col
            period: modelData.p
            phase: modelData.ph
            clock: stage.clock
        }
    }
    Repeater {
        model: [
            { "l": 20, "col": "#2F54E2", "p": 4.0, "ph": 0.0 },
            { "l": 140, "col": "#66DE5D", "p": 4.8, "ph": 1.2 },
            { "l": 250, "col": "#FE7254", "p": 4.0, "ph": 2.0 },
            { "l": 365, "col": "#D8BF42", "p": 4.8, "ph": 0.6 }
        ]
        delegate: StageFallingConfetti {
            required property var modelData
            clock: stage.clock
            leftPos: modelData.l
            color: modelData.col
            period: modelData.p
            phase: modelData.ph
            fallDistance: 380
            width: 7
            height: 14
        }
    }
    Rectangle {
        objectName: "mascotShadow"
        x: 105
        y: 340
        width: 180
        height: 14
        radius: 7
        color: "#161613"
        opacity: 0.14 - 0.08 * stage.bob
        scale: 1 - 0.3 * stage.bob
    }
    ImageAsset {
        x: 50
        y: 40 - 22 * stage.bob
        width: 290
        height: 290
        source: Assets.image("mascotFinish")
    }
}
