import QtQuick
import Tavirol

// The daily-time question: three cards that do not scroll, and the watering scene below
// them showing the chosen time's plant.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingLearningTimeScreen"
    readonly property OnboardingLearningTimeModel pageModel: OnboardingLearningTimeModel {}
    contentType: "primary"
    showBackButton: true
    title: page.pageModel.title
    showSubmitButton: page.pageModel.showContinue

    OnboardingOptionCards {
        id: cards
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: contentHeight
        model: page.pageModel
        scrolls: false
        showIcons: true
    }
    OnboardingWateringStage {
        anchors { left: parent.left; right: parent.right; top: cards.bottom; bottom: parent.bottom; topMargin: 8 }
        learningTime: page.pageModel.learningTime
    }
}
