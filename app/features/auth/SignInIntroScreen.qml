import QtQuick
import Tavirol

// The sign-in intro: on the primary colour, the title and the three options (Apple and
// Google sign in here, e-mail opens the log-in form). The loading overlay takes the whole
// screen while a provider request runs.
Rectangle {
    id: screen
    objectName: "signInIntroScreen"
    color: Theme.colors.primary

    SignInViewModel { id: model }

    WithLoader {
        anchors.fill: parent
        loading: model.loading

        CustomAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            Component.onCompleted: bar.onPrimary = true
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 44
            anchors.rightMargin: 44
            anchors.verticalCenter: parent.verticalCenter
            spacing: 40
            Text {
                objectName: "signInIntroTitle"
                width: parent.width
                text: I18n.t("common.actions.login")
                font: Theme.texts.displaySmall.font
                renderType: Theme.texts.displaySmall.renderType
                color: Theme.colors.onPrimary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            AuthOptions {
                width: parent.width
                compact: model.compact
                onEmailChosen: model.openEmailLogIn()
                onAppleChosen: model.signInWithApple()
                onGoogleChosen: model.signInWithGoogle()
            }
        }
    }
}
