pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The user's own legacy decks of the current pair: a header with the title (and, for a new
// creator, a description) and the create button, then a row of deck cards, placeholders
// while loading, or the dashed create card. As `older` decks it shows only when there are
// some, without the create button.
Column {
    id: section
    objectName: section.older ? "publicDeckSectionOlder" : "publicDeckSectionUserOwned"
    property bool older: false
    property real screenWidth: width
    readonly property real cardWidth: Math.round(section.screenWidth * 0.6)
    width: parent ? parent.width : 390
    topPadding: section.older ? 0 : 16
    visible: vm.shown
    height: visible ? implicitHeight : 0

    PublicDeckUserOwnedModel {
        id: vm
        older: section.older
    }

    Item {
        x: 32
        width: section.width - 64
        height: Math.max(titles.height, create.visible ? create.height : 0)
        Column {
            id: titles
            width: parent.width - (create.visible ? create.width + 8 : 0)
            anchors.verticalCenter: vm.createRevealed ? parent.verticalCenter : undefined
            spacing: 4
            Text {
                objectName: "publicDeckUserOwnedTitle"
                width: parent.width
                text: section.older ? I18n.t("shared_list.decks.older_title") : I18n.t("public_deck.view.sections.user_decks.title")
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onSurface
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "publicDeckUserOwnedDescription"
                visible: vm.showsDescription
                width: parent.width
                text: I18n.t("public_deck.view.sections.user_decks.description")
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        AppButton {
            id: create
            objectName: "publicDeckUserOwnedCreate"
            visible: vm.showsCreateButton
            anchors.right: parent.right
            anchors.verticalCenter: vm.createRevealed ? parent.verticalCenter : undefined
            presets: ["small", "filledTertiary"]
            readonly property string word: I18n.t("common.actions.create")
            text: word.charAt(0).toUpperCase() + word.slice(1) + "  +"
            onClicked: vm.create()
        }
    }

    Item { width: 1; height: 8 }

    Flickable {
        objectName: "publicDeckUserOwnedRow"
        width: section.width
        height: vm.status === "failed" || vm.status === "error" ? 0 : content.height
        contentWidth: content.width
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: content
            x: 32
            spacing: 8
            Repeater {
                model: vm.status === "loading" ? 3 : 0
                delegate: ContainerSkeleton {
                    width: section.cardWidth
                    height: section.cardWidth / 2
                    cornerRadius: 16
                    kind: "background"
                }
            }
            PublicDeckCardSkeletonCreate {
                visible: vm.showsCreateCard
                width: visible ? section.cardWidth : 0
                onTapped: vm.create()
            }
            Repeater {
                model: vm.status === "data" ? vm.decks : []
                delegate: PublicDeckCard {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "publicDeckOwnCard_" + card.index
                    width: section.cardWidth
                    name: card.modelData.name
                    termsCount: card.modelData.termsCount
                    isPublic: card.modelData.isPublic
                    ownerName: card.modelData.ownerName
                    ownerImage: card.modelData.ownerImage
                    onTapped: vm.openDeck(card.index)
                }
            }
            Item { width: 24; height: 1 }
        }
    }

    Item { width: 1; height: 24 }
}
