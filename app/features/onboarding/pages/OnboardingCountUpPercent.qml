import QtQuick
import Tavirol

// A percentage that counts up to `target` once, when first shown: nothing moves for the first
// fifth of 1.6 s, then it rises quickly and settles. With reduced motion it shows the end.
Text {
    id: root
    objectName: "onboardingCountUpPercent"
    property alias target: countModel.target
    readonly property OnboardingCountUpModel model: OnboardingCountUpModel { id: countModel }
    text: countModel.text
    Accessible.name: countModel.accessibleText
    horizontalAlignment: Text.AlignHCenter

    NumberAnimation {
        id: counting
        target: countModel
        property: "time"
        from: 0; to: 1
        duration: countModel.durationMs
    }
    Component.onCompleted: {
        if (Motion.reduced)
            countModel.time = 1
        else
            counting.start()
    }
}
