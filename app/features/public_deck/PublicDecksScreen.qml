import QtQuick
import Tavirol

// The decks tab of the explore screen. With shared decks shown: the user's shared decks,
// the older legacy decks while they have not moved, a divider, the public grid and every
// legacy deck under the older title; without: the legacy decks only. Pulling the page down
// loads every section again.
Item {
    id: screen
    objectName: "publicDecksScreen"

    PublicDecksScreenModel {
        id: vm
    }

    Flickable {
        id: scroll
        objectName: "publicDecksScroll"
        anchors.fill: parent
        contentHeight: sections.height
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        readonly property bool pulledEnough: scroll.contentY < -72
        onDragEnded: {
            if (scroll.pulledEnough) vm.refresh()
        }

        Column {
            id: sections
            width: scroll.width

            SharedDecksSection {
                visible: vm.sharedDecks
                height: visible ? implicitHeight : 0
                width: sections.width
                screenWidth: screen.width
            }
            Loader {
                id: ownLoader
                objectName: "publicDecksOwnLegacy"
                active: vm.ownLegacy
                width: sections.width
                sourceComponent: PublicDeckSectionUserOwned {}
                onLoaded: ownLoader.item.screenWidth = Qt.binding(() => screen.width)
            }
            Loader {
                id: olderLoader
                objectName: "publicDecksOlderOwnLegacy"
                active: vm.olderOwnLegacy
                width: sections.width
                sourceComponent: PublicDeckSectionUserOwned {
                    older: true
                }
                onLoaded: olderLoader.item.screenWidth = Qt.binding(() => screen.width)
            }
            Item {
                width: sections.width
                height: 1
                Rectangle {
                    objectName: "publicDecksDivider"
                    x: 32
                    width: parent.width - 64
                    height: 1
                    color: Theme.withOpacity(Theme.colors.onSurface, 0.1)
                }
            }
            Loader {
                id: gridLoader
                objectName: "publicDecksGridLoader"
                active: vm.publicGrid
                width: sections.width
                sourceComponent: PublicDecksGrid {}
                onLoaded: gridLoader.item.scroller = scroll
            }
            Loader {
                id: legacyLoader
                objectName: "publicDecksAllLegacy"
                active: vm.allLegacy
                x: 16
                width: sections.width - 32
                sourceComponent: PublicDeckSectionAll {}
                onLoaded: legacyLoader.item.title = Qt.binding(() => vm.allLegacyTitleKey !== "" ? I18n.t(vm.allLegacyTitleKey) : "")
            }
        }
    }

    // Where the two feature tooltips point: 72 below the top of the first section (its
    // create button) and 48 below the top of every legacy deck's section.
    Item {
        id: createTipAnchor
        parent: scroll.contentItem
        y: 72
        width: sections.width
        height: 0
    }
    // Inside the legacy section, so that both move with it as the sections above it grow.
    Item {
        id: viewTipAnchor
        parent: legacyLoader
        y: 48
        width: legacyLoader.width
        height: 0
    }
    TooltipWidget {
        objectName: "publicDeckCreateTip"
        parent: scroll.contentItem
        z: 2
        code: "publicDeckCreate"
        anchorItem: createTipAnchor
        pointerAlignment: 0.9
        outerInset: 32
        text: I18n.t("feature_reveal.tooltip.publicDeckCreate")
    }
    TooltipWidget {
        objectName: "publicDeckToViewTip"
        parent: legacyLoader
        z: 2
        code: "publicDeckToView"
        shown: legacyLoader.active && legacyLoader.status === Loader.Ready
        anchorItem: viewTipAnchor
        direction: "above"
        offset: Qt.point(0, 0)
        outerInset: 16
        text: I18n.t("feature_reveal.tooltip.publicDeckToView")
    }

    // the refresh ring while pulled
    Canvas {
        id: ring
        objectName: "publicDecksRefreshRing"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        width: 28
        height: 28
        visible: scroll.contentY < -8
        opacity: Math.min(1, -scroll.contentY / 72)
        rotation: -scroll.contentY * 3
        property color stroke: Theme.colors.primary
        onStrokeChanged: ring.requestPaint()
        onPaint: {
            const ctx = ring.getContext("2d")
            ctx.reset()
            ctx.strokeStyle = ring.stroke
            ctx.lineWidth = 2.5
            ctx.beginPath()
            ctx.arc(14, 14, 11, 0, Math.PI * 1.5)
            ctx.stroke()
        }
    }
}
