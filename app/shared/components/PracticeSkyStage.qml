pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The sky above the reminder-time pickers: colours, sun, moon, stars and clouds follow the
// picked hour (animated over 350 ms), with the mascot and a reminder card beside them.
// Drawn in its design size 326 x 300 and scaled to its width. Decorative only.
Item {
    id: stage
    objectName: "practiceSkyStage"
    property int hour: 12
    property real animatedHour: hour
    Behavior on animatedHour { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }
    implicitWidth: 326
    implicitHeight: 300

    PracticeSkyModel {
        id: sky
        hour: stage.animatedHour
    }

    Item {
        id: design
        width: 326
        height: 300
        scale: stage.width / 326
        transformOrigin: Item.TopLeft
        clip: true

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
                x: modelData.x
                y: modelData.y
                width: 3
                height: 3
                radius: 1.5
                color: "white"
                opacity: sky.night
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
            model: [Qt.rect(20, 96, 84, 0), Qt.rect(236, 150, 70, 0)]
            delegate: Item {
                id: cloud
                required property rect modelData
                readonly property real u: modelData.width / 84
                x: modelData.x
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
        }
        Rectangle {
            objectName: "reminderCard"
            x: 186
            y: 100
            width: 128
            height: card.implicitHeight + 16
            radius: 14
            color: "white"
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
}
