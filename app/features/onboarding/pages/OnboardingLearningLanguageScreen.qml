import QtQuick
import Tavirol

// The first onboarding page: the language to learn, from the catalogue of the interface
// language. Continue shows once one is chosen.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingLearningLanguageScreen"
    readonly property OnboardingLearningLanguageModel pageModel: OnboardingLearningLanguageModel {}
    contentType: "surface"
    showBackButton: true
    title: I18n.t("languages_pages.originLanguage.pageTitle")
    showSubmitButton: page.pageModel.showContinue

    Loading {
        anchors.centerIn: parent
        size: 120
        visible: page.pageModel.loading
    }
    LanguagesList {
        anchors.fill: parent
        visible: !page.pageModel.loading
        model: page.pageModel.list
    }
}
