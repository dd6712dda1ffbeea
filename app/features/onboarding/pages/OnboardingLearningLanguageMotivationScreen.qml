import QtQuick
import Tavirol

// After a popular learning language: the medal of its rank, and how popular it is.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingLearningLanguageMotivationScreen"
    readonly property OnboardingLanguageMotivationModel pageModel: OnboardingLanguageMotivationModel {}
    contentType: "surface"
    showBackButton: true

    Column {
        id: texts
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 32; rightMargin: 32; bottomMargin: 40 }
        spacing: 8
        Text {
            objectName: "languageMotivationTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("onboarding.language_motivation.title")
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            color: Theme.colors.onSurface
        }
        Text {
            objectName: "languageMotivationSubtitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.StyledText
            text: page.pageModel.subtitle
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
        }
    }
    OnboardingMedalStage {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: texts.top; leftMargin: 16; rightMargin: 16; bottomMargin: 16 }
        rank: page.pageModel.rank
    }
}
