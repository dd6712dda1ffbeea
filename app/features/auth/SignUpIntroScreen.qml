import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The sign-up intro inside onboarding: the night-sky illustration, the title and the three
// options (Apple and Google sign up here, e-mail opens the sign-up form). No back button,
// and neither the back swipe nor Escape leaves it.
// The loading overlay takes the whole screen while a provider request runs.
Rectangle {
    id: screen
    objectName: "signUpIntroScreen"
    color: Theme.colors.primary
    readonly property bool refusesBackSwipe: true

    SignUpViewModel { id: model }

    WithLoader {
        anchors.fill: parent
        loading: model.loading

        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight
            clip: true
            Column {
                id: column
                width: screen.width
                SignUpNightStage {
                    width: screen.width
                    height: screen.height * 0.4 + 16
                    contentTop: 16
                }
                Item { width: 1; height: 40 }
                Text {
                    objectName: "signUpIntroTitle"
                    x: 44
                    width: screen.width - 88
                    text: I18n.t("auth_pages.signup.title")
                    font: Theme.texts.displaySmall.font
                    renderType: Theme.texts.displaySmall.renderType
                    color: Theme.colors.onPrimary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 24 }
                AuthOptions {
                    x: 44
                    width: screen.width - 88
                    compact: model.compact
                    onEmailChosen: model.openEmailSignUp()
                    onAppleChosen: model.signUpWithApple()
                    onGoogleChosen: model.signUpWithGoogle()
                }
                Item { width: 1; height: 16 }
            }
        }
    }
}
