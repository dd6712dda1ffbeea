import QtQuick
import Tavirol

// In place of the create sheet for users who may not share yet: why, and the button that
// links the account (it closes the sheet first).
Column {
    id: card
    objectName: "signUpToShare"
    signal signUp()
    spacing: 0

    Text {
        width: card.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: I18n.t("shared_list.share.title")
        font: Theme.texts.displayMedium.font
        renderType: Theme.texts.displayMedium.renderType
        color: Theme.colors.onSurface
    }
    Item { width: 1; height: 16 }
    Text {
        width: card.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: I18n.t("shared_list.share.sign_up")
        font: Theme.texts.bodyLarge.font
        color: Theme.colors.onSurfaceVariant
    }
    Item { width: 1; height: 24 }
    AppButton {
        objectName: "signUpToShareButton"
        width: card.width
        presets: ["filledPrimary", "minimumSize:64"]
        text: I18n.t("shared_list.share.sign_up_button")
        onClicked: card.signUp()
    }
}
