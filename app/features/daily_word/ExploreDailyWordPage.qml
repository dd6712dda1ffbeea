import QtQuick
import Tavirol

// The explore tab for now: the word of the day, the button that creates a public deck, and
// the public decks of other learners.
Rectangle {
    id: page
    objectName: "exploreDailyWordPage"
    property string routeName
    property string location
    property var parameters: []
    color: Theme.pageBackground

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 48
        Column {
            id: column
            x: 16
            y: 24
            width: page.width - 32
            spacing: 24
            DailyWord {
                width: column.width
            }
            AppButton {
                objectName: "publicDeckCreateButton"
                width: column.width
                presets: ["filledTertiary", "minimumSize:64"]
                text: "+  " + I18n.t("public_deck.view.createButton")
                onClicked: AppNavigation.pushNamed("newPublicDeck")
            }
            PublicDeckSectionAll {
                width: column.width
            }
        }
    }
}
