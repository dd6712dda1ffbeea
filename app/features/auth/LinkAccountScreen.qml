import QtQuick
import Tavirol

// Linking an identity to the anonymous account: on the primary colour, the title, the
// subtitle and the three options (Apple and Google link here, e-mail opens its form).
Rectangle {
    id: screen
    objectName: "linkAccountScreen"
    color: Theme.colors.primary

    LinkAccountViewModel { id: model }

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
            Text {
                objectName: "linkAccountTitle"
                width: parent.width
                text: I18n.t("profile_pages.profile.linkAccount")
                font: Theme.texts.displaySmall.font
                renderType: Theme.texts.displaySmall.renderType
                color: Theme.colors.onPrimary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "linkAccountSubtitle"
                width: parent.width
                text: I18n.t("auth_pages.linkAccount.subtitle")
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onPrimary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 40 }
            AuthOptions {
                width: parent.width
                compact: model.compact
                onEmailChosen: model.openEmailLink()
                onAppleChosen: model.linkWithApple()
                onGoogleChosen: model.linkWithGoogle()
            }
        }
    }
}
