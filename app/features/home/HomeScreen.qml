import QtQuick
import Tavirol

// Home: the word map's place as the background and, over it, the draggable content sheet
// with the practice card, the words tile and the statistics. The sheet rests where it shows
// exactly the practice card and the words tile; it snaps to 0.03, that size and 0.75.
Rectangle {
    id: page
    objectName: "homeScreen"
    property bool showGift: false
    // The statistics section.
    property url statistics: "qrc:/Tavirol/features/home/HomeStatistics.qml"
    color: Theme.uniqueColors.creamBackground

    HomeSheetModel { id: sheetModel }
    // The word map fills the page behind the content sheet; its search row sits below the
    // app bar. It takes no input while another page lies over home, so that its gestures
    // never reach into a page on top.
    WordMapView {
        objectName: "homeWordMap"
        anchors.fill: parent
        enabled: AppNavigation.homeOnTop
        showTopFade: true
        introDurationMs: 2000
        searchTopInset: homeAppBar.height
    }
    // A drag on the grip reaches both of the sheet's drag handlers. Each one declared with
    // properties of its own is a type of its own for the grab rules, so by default either
    // takes the point from the other at every move: each takeover cancels the other drag,
    // whose release snaps the sheet, and the new drag starts from that snap while it counts
    // the whole way from the press. The first that moves keeps the point; controls of the
    // content (items) still give it up to a drag, and a scrolling list may still take it.
    readonly property int sheetDragGrab: PointerHandler.CanTakeOverFromItems
                                         | PointerHandler.CanTakeOverFromHandlersOfDifferentType
                                         | PointerHandler.ApprovesTakeOverByItems
    AddWordLaunchHost {}
    // Presents ready treats gifts and level-ups while home is in view.
    TreatsGiftHost { anchors.fill: parent; z: -1 }
    // Checks the streak (spends freezes, offers a repair) whenever home has been in view.
    StreakFreezeHost { anchors.fill: parent }

    // The sheet: top corners rounded 40, bottom corners square, one soft shadow cast up and
    // to the left.
    Item {
        id: sheet
        objectName: "homeContentSheet"
        readonly property real available: page.height
        readonly property real cornerRadius: 40
        width: page.width
        height: sheet.available * sheetModel.size
        y: page.height - sheet.height
        Behavior on height { enabled: !drag.active && !gripDrag.active && !Motion.reduced; NumberAnimation { duration: 200 } }

        SoftShadow {
            objectName: "homeSheetShadow"
            anchors.fill: parent
            radius: sheet.cornerRadius
            color: Theme.withOpacity(Theme.colors.onSurface, 0.3)
            offsetX: -2
            offsetY: -4
            blur: 16
        }
        Rectangle {
            objectName: "homeSheetShape"
            anchors.fill: parent
            radius: sheet.cornerRadius
            color: Theme.colors.surface
        }
        // Squares the bottom corners.
        Rectangle {
            id: squareBottom
            objectName: "homeSheetSquareBottom"
            width: sheet.width
            y: Math.min(sheet.cornerRadius, sheet.height / 2)
            height: sheet.height - squareBottom.y
            color: Theme.colors.surface
        }

        Rectangle {
            width: 40
            height: 4
            radius: 4
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.1)
        }

        // The content scrolls while the sheet is expanded, so that every statistics card
        // and the share button below them can be reached; a collapsed sheet reopens at the top.
        // The content is clipped below the rounded corners' reach (8 at the content's inset),
        // so that scrolled content stays inside the shape.
        Item {
            y: 8
            width: sheet.width
            height: Math.max(0, sheet.height - 8)
            clip: true
            Flickable {
                id: scroller
                objectName: "homeSheetScroll"
                y: -8
                width: sheet.width
                height: sheet.height
                contentWidth: scroller.width
                // A gap of 24 and a closing one of 16 under the statistics.
                contentHeight: content.y + content.height + 40
                interactive: sheetModel.expanded
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: content
                    x: 16
                    y: 32
                    width: sheet.width - 32
                    spacing: 32
                    Column {
                        id: topBlock
                        width: content.width
                        spacing: 12
                        onHeightChanged: measureLater.restart()
                        PracticeCard {
                            id: practiceCard
                            width: topBlock.width
                            height: practiceCard.implicitHeight
                            onAddTermsRequested: AppNavigation.pushNamed("termAddition")
                            onSpacedRepetitionInfoRequested: AppNavigation.openSheet(
                                "qrc:/Tavirol/shared/components/SpacedRepetitionDetailsModal.qml", {}, "spacedRepetitionInfo")
                        }
                        // Pulses while the feature reveal points at the words.
                        HighlightWrapper {
                            objectName: "homeWordsHighlight"
                            width: topBlock.width
                            height: wordsTile.implicitHeight
                            widgets: ["homeMenuTileWords"]
                            period: 1000
                            startScale: 0.95
                            endScale: 1.0
                            HomeMenuTileWords { id: wordsTile; width: topBlock.width }
                        }
                    }
                    Loader {
                        objectName: "homeStatisticsSlot"
                        width: content.width
                        active: String(page.statistics).length > 0
                        source: page.statistics
                    }
                }
            }
        }
        Connections {
            target: sheetModel
            function onChanged() {
                if (sheetModel.size <= 0.03) scroller.contentY = 0
            }
        }

        // The sheet follows a drag anywhere on it while the content does not scroll, and
        // always one on its grip at the top.
        DragHandler {
            id: drag
            enabled: !scroller.interactive
            target: null
            xAxis.enabled: false
            grabPermissions: page.sheetDragGrab
            property real startSize: 0
            onActiveChanged: {
                if (drag.active) {
                    drag.startSize = sheetModel.size;
                } else {
                    sheetModel.release();
                }
            }
            onTranslationChanged: {
                if (drag.active)
                    sheetModel.dragTo(drag.startSize - drag.translation.y / sheet.available);
            }
        }
        Item {
            objectName: "homeSheetGrip"
            width: sheet.width
            height: 32
            DragHandler {
                id: gripDrag
                target: null
                xAxis.enabled: false
                grabPermissions: page.sheetDragGrab
                property real startSize: 0
                onActiveChanged: {
                    if (gripDrag.active) {
                        gripDrag.startSize = sheetModel.size;
                    } else {
                        sheetModel.release();
                    }
                }
                onTranslationChanged: {
                    if (gripDrag.active)
                        sheetModel.dragTo(gripDrag.startSize - gripDrag.translation.y / sheet.available);
                }
            }
        }
    }

    // The app bar: the title and the current pair's chip, which opens the course picker.
    TabScreenAppBar {
        id: homeAppBar
        objectName: "homeAppBar"
        width: page.width
        padding: 16
        color: "transparent"
        // Earned treats fly from the practice card unless a gift gave another start.
        treatsSource: practiceCard
        title: I18n.t("home_page.pageTitle")
        CurrentPairChip {
            id: pairChip
            onTapped: pairChip.openPicker(I18n.t("home_page.pageTitle"), 0)
        }
    }

    // Measures the top block after the frame in which it was laid out.
    Timer {
        id: measureLater
        interval: 0
        running: true
        onTriggered: {
            if (topBlock.height > 0)
                sheetModel.measure(topBlock.height, sheet.available);
        }
    }
}
