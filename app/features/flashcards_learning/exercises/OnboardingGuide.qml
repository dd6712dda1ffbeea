import QtQuick
import Tavirol

// The onboarding guide over the placement test's card: a hand that pulses (step "flip") or
// sways from side to side (step "swipe", hidden while the user drags), and the hint under it,
// at the bottom of the box. It ignores touches; the card beneath takes them.
Item {
    id: guide
    objectName: "onboardingGuide"
    property QtObject stackState: null
    readonly property OnboardingGuideModel model: vm
    // Where the box's safe area ends at the bottom.
    property real bottomInset: 0

    OnboardingGuideModel {
        id: vm
        stackState: guide.stackState
    }

    visible: vm.shown
    enabled: false

    Column {
        id: block
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: guide.bottomInset + 45
        width: guide.width
        spacing: 20

        Item {
            id: handBox
            anchors.horizontalCenter: parent.horizontalCenter
            width: guide.width * 0.75
            height: width

            ImageAsset {
                id: hand
                objectName: "onboardingGuideHand"
                anchors.fill: parent
                source: Assets.image("guideTap")
                visible: vm.handVisible
                property real pulse: 1
                property real sway: 0
                scale: vm.step === "flip" ? hand.pulse : 1
                rotation: vm.step === "swipe" ? 18 * hand.sway : 0
                transform: Translate { x: vm.step === "swipe" ? 100 * hand.sway : 0 }

                SequentialAnimation {
                    running: vm.step === "flip" && !Motion.reduced
                    loops: Animation.Infinite
                    NumberAnimation { target: hand; property: "pulse"; from: 0.75; to: 1.0; duration: 800 }
                    NumberAnimation { target: hand; property: "pulse"; from: 1.0; to: 0.75; duration: 800 }
                }
                SequentialAnimation {
                    running: vm.step === "swipe" && vm.handVisible && !Motion.reduced
                    loops: Animation.Infinite
                    NumberAnimation { target: hand; property: "sway"; from: -1; to: 1; duration: 1000; easing.type: Easing.InOutQuad }
                    NumberAnimation { target: hand; property: "sway"; from: 1; to: -1; duration: 1000; easing.type: Easing.InOutQuad }
                }
            }
        }

        Text {
            objectName: "onboardingGuideHint"
            x: 20
            width: guide.width - 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: vm.hintArgs.length > 0 ? I18n.plural(vm.hintKey, Number(vm.hintArgs[0]), vm.hintArgs) : I18n.t(vm.hintKey)
            font: Theme.texts.titleMedium.font
            color: Theme.colors.primary
        }
    }
}
