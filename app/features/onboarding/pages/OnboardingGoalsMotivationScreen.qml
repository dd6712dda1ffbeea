pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The chosen goals reflected back: a carousel of illustrated cards, one per goal in the
// order chosen, moving on by itself every 3 s (800 ms a move, no wrap), with dots for two or
// more cards.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingGoalsMotivationScreen"
    readonly property OnboardingGoalsMotivationModel pageModel: OnboardingGoalsMotivationModel {}
    contentType: "primary"
    showBackButton: true
    title: I18n.t("onboarding.goals_motivation.title")

    Column {
        anchors.fill: parent
        spacing: 16

        ListView {
            id: carousel
            objectName: "goalsCarousel"
            // The side room that lets the first and the last card (and a single one) sit in the middle.
            readonly property real side: (carousel.width - carousel.width * 0.8) / 2
            readonly property real cardWidth: carousel.width * 0.8
            width: parent.width
            height: Math.min(page.height / 2, parent.height - 120)
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            preferredHighlightBegin: carousel.side
            preferredHighlightEnd: carousel.side + carousel.cardWidth
            leftMargin: carousel.side
            rightMargin: carousel.side
            highlightMoveDuration: Motion.reduced ? 0 : 800
            boundsBehavior: Flickable.StopAtBounds
            // The cards come once the carousel has its width: made narrower, they would all
            // stand at 0 and the enforced range would start on the last one.
            model: carousel.cardWidth > 0 ? page.pageModel.cards : []
            currentIndex: 0
            onCurrentIndexChanged: page.pageModel.currentIndex = carousel.currentIndex
            // a finger takes over from a move of the autoplay
            onDraggingChanged: if (carousel.dragging) autoMove.stop()
            delegate: Item {
                id: slot
                required property var modelData
                required property int index
                objectName: "goalCard_" + slot.modelData.goal
                width: carousel.cardWidth
                height: carousel.height
                readonly property real distance: Math.min(1, Math.abs(slot.x - carousel.contentX - carousel.preferredHighlightBegin) / Math.max(1, slot.width))
                scale: 1 - 0.3 * slot.distance
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 8
                    radius: 24
                    color: Theme.colors.primary
                    border.width: 1
                    border.color: Theme.withOpacity(Theme.colors.onPrimary, 0.12)
                    SoftShadow { anchors.fill: parent; radius: 24; z: -1; color: "#1C000000"; offsetY: 5; blur: 16 }
                    Column {
                        id: cardTexts
                        x: 16
                        y: 24
                        width: parent.width - 32
                        spacing: 16
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: slot.modelData.title
                            font: Theme.texts.titleMedium.font
                            color: Theme.colors.onPrimary
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            textFormat: Text.StyledText
                            text: slot.modelData.description
                            font: Theme.texts.bodySmall.font
                            color: Theme.colors.onPrimary
                        }
                    }
                    Item {
                        objectName: "goalArtBox"
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; top: cardTexts.bottom; margins: 8; topMargin: 16 }
                        clip: true
                        OnboardingGoalArt {
                            anchors.fill: parent
                            goal: slot.modelData.goal
                            goalIndex: slot.index
                        }
                        // the corners of the picture as drawn (fitted to the box), radius 16, on
                        // the card's colour
                        CornerCover {
                            objectName: "goalArtCorners"
                            readonly property real fit: Math.min(parent.width / 300, parent.height / 260)
                            anchors.centerIn: parent
                            width: 300 * fit
                            height: 260 * fit
                            radius: 16
                            color: Theme.colors.primary
                        }
                    }
                }
            }

            // A finger on the carousel holds the autoplay; it counts 3 s again once lifted.
            PointHandler {
                id: touch
                objectName: "goalsCarouselTouch"
            }
            // A move of the autoplay: 800 ms on the fast-out-slow-in curve.
            NumberAnimation {
                id: autoMove
                property int toIndex: 0
                target: carousel
                property: "contentX"
                duration: 800
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
                onFinished: carousel.currentIndex = autoMove.toIndex
            }
            function moveTo(index) {
                if (index === carousel.currentIndex)
                    return;
                if (Motion.reduced) {
                    carousel.currentIndex = index;
                    return;
                }
                autoMove.toIndex = index;
                autoMove.from = carousel.contentX;
                autoMove.to = index * carousel.cardWidth - carousel.side;
                autoMove.restart();
            }
            Timer {
                objectName: "goalsAutoplay"
                interval: 3000
                repeat: true
                running: carousel.count > 1 && !carousel.moving && !touch.active && !autoMove.running && !Motion.reduced
                onTriggered: carousel.moveTo(page.pageModel.nextIndex())
            }
        }

        Row {
            objectName: "goalsDots"
            visible: page.pageModel.showDots
            anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                model: carousel.count
                delegate: Item {
                    id: dot
                    required property int index
                    width: 16
                    height: 8
                    Rectangle {
                        anchors.centerIn: parent
                        width: 8; height: 8; radius: 4
                        color: Theme.colors.onPrimary
                        opacity: dot.index === carousel.currentIndex ? 1 : 0.25
                    }
                }
            }
        }

        Text {
            x: 32
            width: parent.width - 64
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("onboarding.goals_motivation.description")
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onPrimary
        }
    }
}
