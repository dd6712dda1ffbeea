import QtQuick
import Tavirol

// A question page with one card per option; continue shows once the question has an answer.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingAgeQuestionScreen"
    readonly property OnboardingAgeQuestionModel pageModel: OnboardingAgeQuestionModel {}
    contentType: "primary"
    showBackButton: true
    title: page.pageModel.title
    subtitle: page.pageModel.subtitle
    showSubmitButton: page.pageModel.showContinue
    // The mascot must know the watched value before it completes (no hop at its first
    // showing), so the component reads the page's id; it is unbound, which works in a Loader.
    peekingDog: Component {
        // qmllint disable unqualified
        OnboardingPeekingDog { trigger: page.pageModel.peekTrigger }
        // qmllint enable unqualified
    }

    OnboardingOptionCards {
        anchors.fill: parent
        model: page.pageModel
        showIcons: false
    }
}
