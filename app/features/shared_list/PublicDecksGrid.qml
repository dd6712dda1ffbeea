pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The public decks of the learned language: a title, a search field and a two-column grid
// of deck cards, with two placeholders while a page loads; a note when there are none. The
// view tells its model of every edit and, after every scroll of `scroller` and every change
// of what it shows, how far its end lies below the window's bottom, so the next page loads
// near the end (also without any scrolling).
Column {
    id: grid
    objectName: "publicDecksGrid"
    property Flickable scroller: null
    readonly property real cardWidth: Math.floor((grid.width - 48 - 12) / 2)
    width: parent ? parent.width : 390
    topPadding: 24
    spacing: 12

    PublicDecksGridModel {
        id: vm
        onChanged: checkSoon.restart()
    }

    function check() {
        if (!grid.visible || !grid.Window.window) {
            vm.checkLoadMore(0, false)
            return
        }
        const end = grid.mapToItem(null, 0, grid.height).y
        vm.checkLoadMore(end - grid.Window.height, grid.width > 0)
    }
    function reload() { vm.reload() }

    Connections {
        target: grid.scroller
        function onContentYChanged() { grid.check() }
    }
    // once after the frame that follows a change
    Timer {
        id: checkSoon
        interval: 0
        onTriggered: grid.check()
    }
    Component.onCompleted: checkSoon.restart()

    Text {
        objectName: "publicDecksGridTitle"
        x: 24
        width: grid.width - 48
        text: I18n.t("shared_list.tab.others_title")
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
    }

    Rectangle {
        objectName: "publicDecksSearch"
        x: 24
        width: grid.width - 48
        height: 52
        radius: 16
        color: "transparent"
        border.color: Theme.colors.outline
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
            objectName: "publicDecksSearchField"
            anchors { left: searchIcon.right; leftMargin: 10; right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            clip: true
            inputMethodHints: Qt.ImhNoAutoUppercase
            EnterKey.type: Qt.EnterKeySearch
            onTextEdited: vm.setQuery(field.text)
            Text {
                anchors.fill: parent
                visible: field.text === ""
                text: I18n.t("shared_list.tab.search")
                font: Theme.texts.bodyMedium.font
                color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
            }
        }
    }

    Flow {
        objectName: "publicDecksCards"
        x: 24
        width: grid.width - 48
        visible: vm.showsGrid
        spacing: 12
        Repeater {
            model: vm.decks
            delegate: DeckCard {
                id: card
                required property var modelData
                required property int index
                objectName: "publicDeckGridCard_" + card.index
                width: grid.cardWidth
                coverUrls: card.modelData.coverUrls
                coverWords: card.modelData.coverWords
                title: card.modelData.title
                subtitle: card.modelData.subtitle
                wordCount: card.modelData.wordCount
                openedCount: card.modelData.openedCount
                onTapped: vm.openDeck(card.index)
            }
        }
        Repeater {
            model: vm.loading ? 2 : 0
            delegate: ContainerSkeleton {
                objectName: "publicDecksPlaceholder"
                width: grid.cardWidth
                height: 200
                cornerRadius: 16
                kind: "background"
            }
        }
    }

    Text {
        objectName: "publicDecksNote"
        x: 24
        width: grid.width - 48
        visible: !vm.showsGrid
        text: I18n.t(vm.noteKey)
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }

    Item { width: 1; height: 24 }
}
