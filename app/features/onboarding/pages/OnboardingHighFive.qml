pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The waving mascot with two pulsing rings on its paw: one tap target. The first tap runs
// `highFive` (which answers whether it counted), stops the pulse, plays the burst and then
// emits `done`. With reduced motion the pulse stands at half and the burst is skipped.
Item {
    id: root
    objectName: "onboardingHighFive"
    // Answers true for the tap that counts.
    property var highFive: null
    signal done()
    property bool tapped: false
    property real pulse: Motion.reduced ? 0.5 : 0
    property real burst: 0

    // 711 : 1200, at most 0.82 of the width
    readonly property real pictureHeight: Math.min(root.height, 0.82 * root.width * 1200 / 711)
    readonly property real pictureWidth: root.pictureHeight * 711 / 1200
    readonly property point paw: Qt.point(picture.x + 0.895 * root.pictureWidth, picture.y + 0.19 * root.pictureHeight)
    readonly property real ringBase: 0.42 * root.pictureWidth

    Accessible.role: Accessible.Button
    Accessible.name: I18n.t("onboarding.streak_info.tap_to_start")

    NumberAnimation on pulse {
        running: !root.tapped && !Motion.reduced
        from: 0; to: 1
        duration: 1300
        loops: Animation.Infinite
    }
    NumberAnimation {
        id: burstAnimation
        target: root
        property: "burst"
        from: 0; to: 1
        duration: 450
        easing.type: Easing.OutCubic
        onFinished: root.done()
    }

    Image {
        id: picture
        objectName: "highFiveMascot"
        source: Assets.image("mascotWave")
        width: root.pictureWidth
        height: root.pictureHeight
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        fillMode: Image.PreserveAspectFit
        transform: Scale {
            origin.x: 0.895 * picture.width
            origin.y: 0.19 * picture.height
            xScale: 1 + 0.12 * Math.sin(Math.PI * root.burst)
            yScale: xScale
        }
    }

    Repeater {
        model: [{ phase: 0, strength: 1.0 }, { phase: 0.5, strength: 0.6 }]
        delegate: Rectangle {
            id: ring
            required property var modelData
            readonly property real progress: root.tapped ? root.burst : (root.pulse + ring.modelData.phase) % 1
            readonly property real ringScale: root.tapped ? 1 + 1.4 * ring.progress : 0.7 + 0.6 * ring.progress
            enabled: false
            width: root.ringBase * ring.ringScale
            height: ring.width
            radius: ring.width / 2
            x: root.paw.x - ring.width / 2
            y: root.paw.y - ring.height / 2
            color: Qt.rgba(1, 0.55, 0.15, ring.modelData.strength * 0.22 * (1 - ring.progress))
            border.width: 4
            border.color: Qt.rgba(1, 0.55, 0.15, ring.modelData.strength * 0.9 * (1 - ring.progress))
        }
    }

    MouseArea {
        objectName: "highFiveTap"
        anchors.fill: parent
        onClicked: {
            if (root.tapped)
                return
            const action = root.highFive
            const counted = typeof action === "function" ? action() : true
            if (!counted)
                return
            root.tapped = true
            if (Motion.reduced)
                root.done()
            else
                burstAnimation.start()
        }
    }
}
