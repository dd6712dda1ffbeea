import QtQuick
import Tavirol

// The account is made: the greeting and the button that ends the onboarding and opens home.
// No app bar and no way back.
Rectangle {
    id: page
    objectName: "onboardingSignUpSuccessScreen"
    readonly property OnboardingSignUpSuccessModel pageModel: OnboardingSignUpSuccessModel {}
    // PageStack asks these of a page's root.
    readonly property bool refusesBackSwipe: true
    color: Theme.colors.surface

    Column {
        id: texts
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 24 }
        topPadding: page.pageModel.compact ? 64 : 156
        Text {
            objectName: "signUpSuccessTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("onboarding.lesson.intro.title")
            font: Theme.texts.displayLarge.font
            renderType: Theme.texts.displayLarge.renderType
            color: Theme.colors.onSurface
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "signUpSuccessSubtitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("onboarding.lesson.intro.subtitle")
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
        }
        Item { width: 1; height: 32 }
        AppButton {
            objectName: "signUpSuccessAction"
            anchors.horizontalCenter: parent.horizontalCenter
            presets: ["filledPrimary"]
            leftPadding: 45
            rightPadding: 45
            implicitWidth: implicitContentWidth + 90
            text: I18n.t("onboarding.lesson.intro.action")
            onClicked: page.pageModel.finish()
        }
    }
    OnboardingWelcomeStage {
        anchors { left: parent.left; right: parent.right; top: texts.bottom; bottom: parent.bottom; topMargin: 8 }
    }

    // The system back action of this page does nothing.
    Item {
        objectName: "signUpSuccessBackAction"
        readonly property bool isBackAction: true
        function trigger() {}
    }
}
