pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The player of an audio list: each term as a card with its translation and example, the
// line being spoken in the accent colour, the list following the playback.
Rectangle {
    id: screen
    objectName: "audioListScreen"
    property AudioPlayerViewModel player
    color: Theme.colors.surface

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: screen.player.hasRecording ? screen.player.title : I18n.t("audio_player.screen.title")
        marqueeTitle: true
        // the player slides away downwards: a down arrow closes it
        backIcon: "down32"
        backAction: function() { screen.player.close() }
        AudioPlayerIconButton {
            objectName: "listSettingsButton"
            icon: "settings32"
            onTapped: screen.player.openSettings()
        }
    }

    Column {
        objectName: "audioListSkeleton"
        visible: screen.player.isLoading
        anchors {
            left: parent.left; right: parent.right; top: bar.bottom; bottom: panel.top
            margins: Theme.sizes.screenPaddingHorizontal
        }
        clip: true
        spacing: 12
        Repeater {
            model: 8
            ContainerSkeleton { width: parent.width; height: 72; cornerRadius: 12; kind: "background" }
        }
    }

    ListView {
        id: list
        objectName: "audioListItems"
        visible: !screen.player.isLoading
        anchors {
            left: parent.left; right: parent.right; top: bar.bottom; bottom: panel.top
            leftMargin: Theme.sizes.screenPaddingHorizontal; rightMargin: Theme.sizes.screenPaddingHorizontal
        }
        clip: true
        spacing: 0
        // The page holds both players: this one takes only a list's items. The model is
        // their count, so that a new spoken line (new items) updates the cards in place
        // instead of building the list again from its top.
        model: screen.player.isStory ? 0 : screen.player.items.length
        delegate: Item {
            id: cell
            required property int index
            readonly property var modelData: screen.player.items[cell.index] ?? ({})
            width: ListView.view.width
            height: cell.modelData.visible === true ? card.height + 12 : 0
            visible: cell.modelData.visible === true
            Rectangle {
                id: card
                objectName: "audioListItem_" + cell.index
                width: parent.width
                height: lines.height + 24
                radius: 12
                border.width: 1
                border.color: Theme.colors.outlineVariant
                color: cell.modelData.current === true ? Theme.colors.primaryContainer : Theme.colors.surface
                Column {
                    id: lines
                    x: 16
                    y: 12
                    width: parent.width - 32
                    spacing: 4
                    Text {
                        objectName: "itemTerm"
                        width: parent.width
                        visible: text !== ""
                        text: cell.modelData.term ?? ""
                        wrapMode: Text.Wrap
                        font: Theme.texts.titleMedium.font
                        color: cell.modelData.speaking === "term" ? Theme.colors.primary : Theme.colors.onSurface
                    }
                    Text {
                        objectName: "itemTranslation"
                        width: parent.width
                        visible: text !== ""
                        text: cell.modelData.translation ?? ""
                        wrapMode: Text.Wrap
                        font.family: Theme.texts.bodyMedium.font.family
                        font.pixelSize: Theme.texts.bodyMedium.font.pixelSize
                        font.weight: Font.Normal
                        color: cell.modelData.speaking === "translation" ? Theme.colors.primary : Theme.colors.onSurface
                    }
                    HighlightedExampleText {
                        objectName: "itemExample"
                        width: parent.width
                        visible: (cell.modelData.example ?? "") !== ""
                        example: cell.modelData.example ?? ""
                        highlightedWord: cell.modelData.highlight ?? ""
                        highlightBold: cell.modelData.speaking === "example"
                        highlightColor: cell.modelData.speaking === "example" ? Theme.colors.primary : Theme.colors.onSurface
                        color: cell.modelData.speaking === "example" ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: screen.player.tapItem(cell.index)
                }
            }
        }

        NumberAnimation {
            id: scroller
            target: list
            property: "contentY"
            duration: 300
            easing.type: Easing.InOutQuad
        }
        function edges(i) {
            const item = list.itemAtIndex(i)
            if (!item || list.height <= 0)
                return [NaN, NaN]
            return [(item.y - list.contentY) / list.height, (item.y + item.height - list.contentY) / list.height]
        }
        function follow() {
            const index = screen.player.currentIndex
            if (index < 0 || list.count === 0)
                return
            const first = edges(0), current = edges(index), last = edges(list.count - 1)
            list.scrollBy(screen.player.listScroll(first[0], first[1], current[0], current[1], last[0], last[1]))
        }
        // The decision comes as a map of "scroll", "index", "alignment" and "durationMs".
        function scrollBy(d) {
            if (!d.scroll)
                return
            const from = list.contentY
            list.positionViewAtIndex(d.index, ListView.Beginning)
            const item = list.itemAtIndex(d.index)
            const top = item ? item.y : list.contentY
            const maxY = Math.max(list.originY, list.contentHeight + list.originY - list.height)
            const to = Math.max(list.originY, Math.min(maxY, top - d.alignment * list.height))
            list.contentY = from
            scroller.stop()
            scroller.from = from
            scroller.to = to
            scroller.duration = d.durationMs
            scroller.start()
        }
        Connections {
            target: screen.player
            function onCurrentIndexChanged() { list.follow() }
        }
    }

    BottomShadowWidget {
        anchors { left: list.left; right: list.right; bottom: list.bottom }
    }

    AudioPlayerPanel {
        id: panel
        player: screen.player
        anchors {
            left: parent.left; right: parent.right; bottom: parent.bottom
            leftMargin: Theme.sizes.screenPaddingHorizontal; rightMargin: Theme.sizes.screenPaddingHorizontal
            bottomMargin: 24
        }
    }
}
