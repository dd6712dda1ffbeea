import QtQuick
import Tavirol

// The note above a deck opened from a link when nobody is signed in with a full account:
// adding the deck's words needs one.
WarningInfoContainer {
    objectName: "publicDeckViewNoUserAccount"
    cornerRadius: 8
    title: I18n.t("public_deck.view.noUserAccountWarning.title")
    description: I18n.t("public_deck.view.noUserAccountWarning.description")
    icon: Component {
        Item {
            width: 28
            height: 24
            Image {
                x: 4
                width: 24
                height: 24
                source: Assets.icon("people24")
            }
        }
    }
}
