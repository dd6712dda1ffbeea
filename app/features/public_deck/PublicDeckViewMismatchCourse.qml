import QtQuick
import Tavirol

// The note above a deck opened from a link when the deck is for another course than the
// current one, with the flags of the deck's pair.
WarningInfoContainer {
    id: note
    objectName: "publicDeckViewMismatchCourse"
    property string pair: ""
    cornerRadius: 8
    title: I18n.t("public_deck.view.mismatchLanguagePairWarning.title")
    description: I18n.t("public_deck.view.mismatchLanguagePairWarning.description")
    icon: Component {
        LanguagePairIcons {
            // The box's Loader makes the icon in a context of its own: it reads this
            // file's id unbound, which works at run time.
            // qmllint disable unqualified
            pair: note.pair
            // qmllint enable unqualified
            flagSize: 28
        }
    }
}
