import QtQuick
import Tavirol

// The user's own language, without the language being learned. Choosing one may offer to
// switch the interface to it; continue adds the course of the two languages.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingTranslationLanguageScreen"
    readonly property OnboardingTranslationLanguageModel pageModel: OnboardingTranslationLanguageModel {}
    contentType: "surface"
    showBackButton: true
    title: I18n.t("languages_pages.translationLanguage.pageTitle")
    showSubmitButton: page.pageModel.showContinue
    submitAction: page.pageModel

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
