import QtQuick
import Tavirol

// How many learners reach their goal with the mascot: a count-up to 78 %, the line under it
// and the summit scene.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingMascotMotivationScreen"
    contentType: "surface"
    showBackButton: true

    Column {
        id: texts
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 24 }
        spacing: 8
        OnboardingCountUpPercent {
            width: parent.width
            target: 78
            font.family: Theme.texts.displayLarge.font.family
            font.weight: Theme.texts.displayLarge.font.weight
            font.pixelSize: 96
            lineHeight: 0.95
            color: Theme.colors.primary
        }
        Text {
            objectName: "mascotGoalAchievers"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("onboarding.mascot_motivation.goalAchievers")
            font: Theme.texts.titleMedium.font
            color: page.foreground
        }
    }
    OnboardingSummitStage {
        anchors { left: parent.left; right: parent.right; top: texts.bottom; bottom: parent.bottom; topMargin: 8 }
    }
}
