import QtQuick
import Tavirol

// The mascot says hello and fetches a card with words of the learning language. Continue
// asks for the tracking consent first (the frame does, on this route).
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingMascotIntroScreen"
    readonly property OnboardingMascotIntroModel pageModel: OnboardingMascotIntroModel {}
    contentType: "surface"
    showBackButton: true

    Column {
        id: texts
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 24 }
        spacing: 0
        Text {
            objectName: "mascotGreeting"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("onboarding.mascot_intro.greeting")
            font.family: Theme.texts.displayLarge.font.family
            font.weight: Theme.texts.displayLarge.font.weight
            font.pixelSize: 72
            lineHeight: 0.95
            color: page.foreground
        }
        Text {
            objectName: "mascotIntroduction"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.StyledText
            text: I18n.t("onboarding.mascot_intro.introduction1") + "<b>" + I18n.t("onboarding.mascot_intro.introduction2")
                  + "</b>" + I18n.t("onboarding.mascot_intro.introduction3")
            font: Theme.texts.titleMedium.font
            color: page.foreground
        }
    }
    OnboardingFetchStage {
        objectName: "mascotFetchStage"
        anchors { left: parent.left; right: parent.right; top: texts.bottom; bottom: parent.bottom; topMargin: 8 }
        mainWord: page.pageModel.mainWord
        otherWords: page.pageModel.otherWords
        isScriptBased: page.pageModel.isScriptBased
    }
}
