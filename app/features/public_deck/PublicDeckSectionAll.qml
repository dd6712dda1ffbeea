pragma ComponentBehavior: Bound
import QtQuick
import Qt.labs.lottieqt
import Tavirol

// The legacy public decks of the current pair: a title, a search field and the decks
// (visited first, then page after page of the others); the last placeholder loads the next
// page once it is almost wholly in view. A tapped deck opens its sheet.
Column {
    id: section
    objectName: "publicDeckSectionAll"
    property string title: ""
    width: parent ? parent.width : 390
    padding: 0
    topPadding: 16
    bottomPadding: 16
    spacing: 16

    PublicDeckSectionModel {
        id: vm
    }

    Text {
        x: 0
        width: section.width
        text: section.title !== "" ? section.title : I18n.t("public_deck.view.section.other_decks.title")
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
    }

    Rectangle {
        objectName: "publicDeckSearch"
        width: section.width
        height: 52
        radius: 16
        color: "transparent"
        border.color: Theme.colors.onSurface
        border.width: 1
        Image {
            id: searchIcon
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: Assets.image("magnifyingGlass")
            fillMode: Image.PreserveAspectFit
        }
        TextInput {
            id: field
            objectName: "publicDeckSearchField"
            anchors { left: searchIcon.right; leftMargin: 10; right: clear.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            clip: true
            onTextEdited: vm.search(field.text)
            Text {
                anchors.fill: parent
                visible: field.text === ""
                text: I18n.t("public_deck.view.section.other_decks.search.placeholder")
                font: Theme.texts.bodyMedium.font
                color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
            }
        }
        Item {
            id: clear
            objectName: "publicDeckSearchClear"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            visible: vm.showClear
            width: visible ? 36 : 0
            height: 36
            Text {
                anchors.centerIn: parent
                text: "✕"
                font.pixelSize: 16
                color: Theme.colors.onSurface
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    field.text = ""
                    vm.resetSearch()
                }
            }
        }
    }

    Column {
        objectName: "publicDeckSkeletons"
        visible: vm.status === "loading"
        width: section.width
        spacing: 16
        Repeater {
            model: 4
            delegate: ContainerSkeleton { width: section.width; height: 120; cornerRadius: 16; kind: "background" }
        }
    }

    Item {
        objectName: "publicDeckEmpty"
        visible: vm.status === "error" || (vm.status === "data" && vm.decks.length === 0)
        width: section.width
        height: 160
        LottieAnimation {
            anchors.centerIn: parent
            width: 100
            height: 100
            scale: 1.5
            source: Assets.lottie("emptyContent")
            loops: LottieAnimation.Infinite
            autoPlay: true
        }
    }

    Column {
        objectName: "publicDeckCards"
        visible: vm.status === "data" && vm.decks.length > 0
        width: section.width
        spacing: 16
        Repeater {
            model: vm.decks
            delegate: PublicDeckCard {
                id: card
                required property var modelData
                required property int index
                objectName: "publicDeckCard_" + card.index
                width: section.width
                name: card.modelData.name
                termsCount: card.modelData.termsCount
                isPublic: card.modelData.isPublic
                ownerName: card.modelData.ownerName
                ownerImage: card.modelData.ownerImage
                onTapped: vm.openDeck(card.index)
            }
        }
        VisibleCheckWidget {
            objectName: "public_deck_section_all_load_more"
            visible: vm.hasMoreDecks
            width: section.width
            height: visible ? 120 : 0
            threshold: 95
            onVisibleReported: vm.loadMore()
            ContainerSkeleton { width: section.width; height: 120; cornerRadius: 16; kind: "background" }
        }
    }
}
