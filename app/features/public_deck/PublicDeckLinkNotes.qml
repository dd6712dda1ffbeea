import QtQuick
import Tavirol

// The notes above a deck opened from a link, 12 apart: no full account, another course. Kept
// out of the deck sheet's file, whose bound components a Loader (the notes' icon slot) could
// not create.
Column {
    id: notes
    property bool noAccount: false
    property string mismatchPair: ""
    visible: notes.noAccount || notes.mismatchPair !== ""
    spacing: 12
    WarningInfoContainer {
        objectName: "publicDeckViewNoUserAccount"
        visible: notes.noAccount
        width: parent.width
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
    WarningInfoContainer {
        objectName: "publicDeckViewMismatchCourse"
        visible: notes.mismatchPair !== ""
        width: parent.width
        cornerRadius: 8
        title: I18n.t("public_deck.view.mismatchLanguagePairWarning.title")
        description: I18n.t("public_deck.view.mismatchLanguagePairWarning.description")
        icon: Component {
            LanguagePairIcons {
                // The box's Loader makes the icon in a context of its own: it reads this
                // file's id unbound, which works at run time.
                // qmllint disable unqualified
                pair: notes.mismatchPair
                // qmllint enable unqualified
                flagSize: 28
            }
        }
    }
}
