pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The user's own shared decks of every course: the title with their number and the create
// button, then a row of deck cards (placeholders while loading, a note when there are
// none). A card opens the deck's page.
Column {
    id: section
    objectName: "sharedDecksSection"
    property real screenWidth: width
    readonly property real cardWidth: vm.cardWidth(section.screenWidth)
    width: parent ? parent.width : 390
    topPadding: 24
    bottomPadding: 24
    spacing: 12

    SharedDecksSectionModel {
        id: vm
    }

    Item {
        x: 24
        width: section.width - 48
        height: Math.max(title.height, create.height)
        Row {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            Text {
                id: titleText
                objectName: "sharedDecksTitle"
                text: I18n.t("public_deck.view.sections.user_decks.title")
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onSurface
            }
            Text {
                id: count
                objectName: "sharedDecksCount"
                anchors.baseline: titleText.baseline
                visible: vm.status === "data" && vm.decks.length > 0
                text: "  " + vm.decks.length
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurfaceVariant
            }
        }
        AppButton {
            id: create
            objectName: "sharedDecksCreate"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            presets: ["small", "filledTertiary"]
            readonly property string word: I18n.t("common.actions.create")
            text: "+  " + word.charAt(0).toUpperCase() + word.slice(1)
            onClicked: vm.create()
        }
    }

    Row {
        x: 24
        visible: vm.status === "loading"
        spacing: 12
        Repeater {
            model: 2
            delegate: ContainerSkeleton {
                width: section.cardWidth
                height: 200
                cornerRadius: 16
                kind: "background"
            }
        }
    }

    Text {
        objectName: "sharedDecksEmpty"
        x: 24
        width: section.width - 48
        visible: vm.status === "data" && vm.decks.length === 0
        text: I18n.t("shared_list.decks.empty")
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }

    Flickable {
        objectName: "sharedDecksRow"
        visible: vm.status === "data" && vm.decks.length > 0
        width: section.width
        height: visible ? cards.height : 0
        contentWidth: cards.width + 48
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: cards
            x: 24
            spacing: 12
            Repeater {
                model: vm.status === "data" ? vm.decks : []
                delegate: DeckCard {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "sharedDeckCard_" + card.index
                    width: section.cardWidth
                    coverUrls: card.modelData.coverUrls
                    coverWords: card.modelData.coverWords
                    title: card.modelData.title
                    subtitle: card.modelData.subtitle
                    wordCount: card.modelData.wordCount
                    openedCount: card.modelData.openedCount
                    visibility: card.modelData.visibility
                    hidden: card.modelData.hidden
                    onTapped: vm.openDeck(card.index)
                }
            }
        }
    }
}
