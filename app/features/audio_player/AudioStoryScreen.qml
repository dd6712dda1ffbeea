pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The player of a story: its paragraphs with the sentence being spoken emphasised; a tap on
// a paragraph plays from it, a long press on a word opens its term sheet.
Rectangle {
    id: screen
    objectName: "audioStoryScreen"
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
        Item { width: 56; height: 48 }
    }

    Column {
        objectName: "audioStorySkeleton"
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
        objectName: "audioStoryItems"
        visible: !screen.player.isLoading
        anchors {
            left: parent.left; right: parent.right; top: bar.bottom; bottom: panel.top
            leftMargin: Theme.sizes.screenPaddingHorizontal; rightMargin: Theme.sizes.screenPaddingHorizontal
        }
        clip: true
        // The page holds both players: this one takes only a story's paragraphs. The model
        // is their count, so that a new spoken sentence updates the paragraphs in place
        // instead of building the list again from its top.
        model: screen.player.isStory ? screen.player.items.length : 0
        delegate: Item {
            id: cell
            required property int index
            readonly property var modelData: screen.player.items[cell.index] ?? ({})
            width: ListView.view.width
            height: paragraph.height + 12
            StyledStoryText {
                id: paragraph
                objectName: "storyParagraph_" + cell.index
                width: parent.width
                source: cell.modelData.text ?? ""
                currentSegment: cell.modelData.spoken ?? ""
                onWordPressed: (word, highlighted) => screen.player.openWord(word)
            }
            MouseArea {
                anchors.fill: paragraph
                pressAndHoldInterval: 500
                onClicked: screen.player.tapItem(cell.index)
                onPressAndHold: mouse => screen.player.openWord(paragraph.linkAt(mouse.x, mouse.y))
            }
        }

        NumberAnimation {
            id: scroller
            target: list
            property: "contentY"
            easing.type: Easing.OutQuad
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
            list.scrollBy(screen.player.storyScroll(first[0], first[1], current[0], current[1], last[0], last[1]))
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
            function onItemsChanged() { list.follow() }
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
