pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The full-screen story player: the page the controller shows, with the progress of every
// page at the top (16 from the sides, 8 from the top). A tap on the left third goes back a
// page, elsewhere forward.
Item {
    id: player
    objectName: "storyPlayer"
    property StoryController controller
    property var pages: []
    property bool compact: false
    property real bottomReserve: 0
    property real fadeHeight: 0
    property var fadeOpacities: []
    property var keyOf: null   // a function: the story item's key of a page position

    Repeater {
        model: player.pages
        delegate: StoryContent {
            id: story
            required property var modelData
            required property int index
            objectName: {
                const keyOf = player.keyOf
                return typeof keyOf === "function" ? keyOf(story.index) : ""
            }
            anchors.fill: parent
            visible: player.controller && player.controller.currentIndex === story.index
            active: story.visible
            page: story.modelData
            compact: player.compact
            bottomReserve: player.bottomReserve
            fadeHeight: player.fadeHeight
            fadeOpacities: player.fadeOpacities
        }
    }

    TapHandler {
        onTapped: eventPoint => {
            if (!player.controller)
                return;
            if (eventPoint.position.x < player.width / 3)
                player.controller.previous();
            else
                player.controller.next();
        }
    }

    Row {
        id: indicator
        objectName: "storyProgress"
        x: 16
        y: 8
        width: player.width - 32
        spacing: 4
        readonly property int count: Math.max(1, player.pages.length)
        Repeater {
            model: player.pages.length
            delegate: Rectangle {
                id: bar
                required property int index
                width: (indicator.width - (indicator.count - 1) * indicator.spacing) / indicator.count
                height: 4
                radius: 2
                color: Theme.withOpacity(Theme.colors.onPrimary, 0.35)
                readonly property int current: player.controller ? player.controller.currentIndex : 0
                Rectangle {
                    id: fill
                    height: parent.height
                    radius: parent.radius
                    color: Theme.colors.onPrimary
                    property real progress: bar.index < bar.current ? 1 : 0
                    width: parent.width * (bar.index === bar.current ? run.value : fill.progress)
                }
                QtObject {
                    id: run
                    property real value: 0
                }
                NumberAnimation {
                    id: runAnimation
                    target: run
                    property: "value"
                    to: 1
                    duration: player.controller ? player.controller.remainingMs : 0
                    running: bar.index === bar.current && player.controller !== null && player.controller.playing
                    onStarted: if (player.controller && player.controller.remainingMs >= player.controller.pageDurationMs) run.value = 0
                }
                onCurrentChanged: run.value = 0
            }
        }
    }
}
