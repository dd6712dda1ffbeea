pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The mascot fetching a word card among rays: the main word on the card, the other words
// as chips in four slots that bob up and down.
MascotStage {
    id: stage
    objectName: "onboardingFetchStage"
    property string mainWord
    property var otherWords: []
    property bool isScriptBased: false
    readonly property var chips: OnboardingArtMath.fetchChips(stage.otherWords)
    designSize: Qt.size(390, 452)
    Accessible.ignored: true

    StageRays {
        clock: stage.clock
        centre: Qt.point(195, 210)
        radius: 220
        rays: 24
        gradientStop: 0.3
        color: "#F3E6AE"
    }
    Rectangle {
        x: 195 - 145; y: 210 - 145; width: 290; height: 290; radius: 145
        color: "#F6E39A"
    }
    Rectangle {
        x: 95; y: 420; width: 200; height: 20; radius: 10
        color: Qt.rgba(0.086, 0.086, 0.075, 0.10)
    }
    Item {
        x: 85; y: 126; width: 220; height: 304
        transformOrigin: Item.Bottom
        rotation: 360 * (-1 / 240 + 2 / 240 * StageMath.wave(stage.clock, 1.5, 0))
        ImageAsset {
            anchors.fill: parent
            source: Assets.image("mascotFetchCard")
        }
        // the card's face in the picture: a 56 × 34 box turned by 23°
        Item {
            x: 142.5; y: 58; width: 56; height: 34
            rotation: 23
            Text {
                id: cardWord
                objectName: "fetchCardWord"
                anchors.centerIn: parent
                text: stage.mainWord
                font.family: Theme.texts.displayLarge.font.family
                font.pixelSize: stage.isScriptBased ? 19.36 : 22
                font.letterSpacing: 0
                font.weight: Font.Bold
                color: "#2F54E2"
                scale: Math.min(1, 56 / Math.max(1, implicitWidth), 34 / Math.max(1, implicitHeight))
                onTextChanged: if (!Motion.reduced) wordFade.restart()
                NumberAnimation on opacity { id: wordFade; from: 0; to: 1; duration: 400; running: false }
            }
        }
    }

    Repeater {
        model: stage.chips
        delegate: Item {
            id: chip
            required property var modelData
            required property int index
            objectName: "fetchChip"
            width: Math.min(140, label.implicitWidth + 24)
            height: 32
            x: chip.modelData.x - width / 2
            y: chip.modelData.y - height / 2 + OnboardingArtMath.chipBob(stage.clock, chip.modelData.phase)
            rotation: chip.modelData.rotation
            opacity: Motion.reduced ? 1 : 0
            scale: Motion.reduced ? 1 : 0.8
            Rectangle {
                y: 3; width: parent.width; height: parent.height; radius: 9
                color: Qt.rgba(0.184, 0.329, 0.886, 0.18)
            }
            Rectangle {
                anchors.fill: parent; radius: 9
                color: "white"
                border.color: "#2F54E2"
                border.width: 2
                Text {
                    id: label
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, 140 - 24)
                    text: chip.modelData.word
                    elide: Text.ElideRight
                    font.family: Theme.texts.bodyMedium.font.family
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.6
                    color: "#161613"
                }
            }
            SequentialAnimation {
                running: !Motion.reduced
                PauseAnimation { duration: 240 * chip.index }
                ParallelAnimation {
                    NumberAnimation { target: chip; property: "opacity"; to: 1; duration: 600 }
                    NumberAnimation { target: chip; property: "scale"; to: 1; duration: 600; easing.type: Easing.OutBack }
                }
            }
        }
    }
}
