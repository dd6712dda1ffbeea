pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The sky above the reminder-time pickers: colours, sun, moon, stars and clouds follow the
// picked hour (animated over 350 ms), with the mascot and a reminder card beside them.
// A stage of design size 326 x 300: on its clock the stars twinkle, the clouds drift, the
// mascot rocks and the reminder card pops up and away again; under reduced motion the
// clock stands still and the card stays shown. Decorative only.
MascotStage {
    id: stage
    objectName: "practiceSkyStage"
    property int hour: 12
    property real animatedHour: hour
    Behavior on animatedHour { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }
    designSize: Qt.size(326, 300)
    implicitWidth: 326
    implicitHeight: 300
    clip: true
    // how far the reminder card has come in (0...1)
    readonly property real cardShown: Motion.reduced ? 1 : sky.cardVisibility(StageMath.cycle(clock, 4.8, 0))

    PracticeSkyModel {
        id: sky
        hour: stage.animatedHour
    }

    Rectangle {
        objectName: "sky"
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: sky.top }
            GradientStop { position: 1; color: sky.bottom }
        }
    }
    Repeater {
        model: [Qt.point(40, 50), Qt.point(78, 100), Qt.point(120, 24), Qt.point(196, 40), Qt.point(244, 90),
                Qt.point(284, 30), Qt.point(300, 130), Qt.point(26, 140), Qt.point(220, 150)]
        delegate: Rectangle {
            required property point modelData
            required property int index
            objectName: "star"
            x: modelData.x
            y: modelData.y
            width: 3
            height: 3
            radius: 1.5
            color: "white"
            // twinkles between 0.35 and 1 of the night's opacity, each star 0.4 s after the last
            opacity: sky.night * (0.35 + 0.65 * StageMath.wave(stage.clock, 2.4, 0.4 * index))
        }
    }
    Item {
        objectName: "sun"
        x: sky.sun.x
        y: sky.sun.y
        width: 46
        height: 46
        opacity: sky.day
        Rectangle { anchors.centerIn: parent; width: 46 + 44; height: width; radius: width / 2; color: "#1FFFD54A" }
        Rectangle { anchors.centerIn: parent; width: 46 + 20; height: width; radius: width / 2; color: "#40FFD54A" }
        Rectangle { anchors.fill: parent; radius: 23; color: "#FFD54A" }
    }
    Canvas {
        objectName: "moon"
        x: sky.moon.x
        y: sky.moon.y
        width: 40
        height: 40
        opacity: sky.night
        onPaint: {
            const ctx = getContext("2d");
            const r = 20;
            ctx.reset();
            ctx.fillStyle = "#F4F0DC";
            ctx.beginPath();
            ctx.arc(r, r, r, 0, 2 * Math.PI);
            ctx.fill();
            ctx.globalCompositeOperation = "destination-out";
            ctx.beginPath();
            ctx.arc(1.55 * r, 0.8 * r, 0.9 * r, 0, 2 * Math.PI);
            ctx.fill();
        }
    }
    Repeater {
        // x, y, width and (as height) the phase of the drift in seconds
        model: [Qt.rect(20, 96, 84, 0), Qt.rect(236, 150, 70, 4)]
        delegate: Item {
            id: cloud
            objectName: "cloud"
            required property rect modelData
            readonly property real u: modelData.width / 84
            // slides from -0.14 to +0.17 of its width and back over 8 s
            x: modelData.x + modelData.width * (-0.14 + 0.31 * StageMath.wave(stage.clock, 8, modelData.height))
            y: modelData.y
            width: modelData.width
            height: 0.43 * modelData.width
            opacity: 0.95 * sky.day
            Rectangle { x: 0; y: 14 * cloud.u; width: 84 * cloud.u; height: 22 * cloud.u; radius: 11 * cloud.u; color: "white" }
            Rectangle { x: 18 * cloud.u; y: 0; width: 32 * cloud.u; height: width; radius: width / 2; color: "white" }
            Rectangle { x: 40 * cloud.u; y: 6 * cloud.u; width: 26 * cloud.u; height: width; radius: width / 2; color: "white" }
        }
    }
    ImageAsset {
        x: 10
        y: 70
        width: 230
        height: 230
        source: Assets.image("onboardingNotifications")
        // rocks about its bottom centre between -0.003 and +0.004 turns
        transformOrigin: Item.Bottom
        rotation: 360 * (-0.003 + 0.007 * StageMath.wave(stage.clock, 3.2, 0))
    }
    Rectangle {
        objectName: "reminderCard"
        x: 186
        y: 100
        width: 128
        height: card.implicitHeight + 16
        radius: 14
        color: "white"
        opacity: stage.cardShown
        transformOrigin: Item.BottomLeft
        scale: 0.3 + 0.7 * StageMath.easeOutBack(stage.cardShown)
        SoftShadow { anchors.fill: parent; z: -1; radius: 14; color: "#2E000000"; offsetY: 6; blur: 18 }
        Row {
            id: card
            x: 8
            y: 8
            spacing: 8
            Rectangle { width: 24; height: 24; radius: 7; color: Theme.colors.primary }
            Column {
                spacing: 4
                Text {
                    text: "Tavirol"
                    font.family: Theme.texts.labelMedium.font.family
                    font.pixelSize: Theme.texts.labelMedium.font.pixelSize
                    font.weight: Font.Bold
                    color: "#161613"
                }
                Rectangle { width: 80; height: 5; radius: 3; color: "#1F161613" }
                Rectangle { width: 48; height: 5; radius: 3; color: "#1F161613" }
            }
        }
    }
}
