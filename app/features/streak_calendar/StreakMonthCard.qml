pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The month card: the ledge dog over the card's upper edge, the month with its navigation,
// the weekday initials, the grid (a swipe faster than 200 points per second changes the
// month) and the legend.
Item {
    id: card
    required property StreakCalendarViewModel model
    readonly property real dogWidth: width * 230 / 358
    readonly property real dogHeight: dogWidth * 514 / 720
    readonly property real topInset: dogHeight * 0.34 + 4
    implicitHeight: body.y + body.height

    Rectangle {
        id: body
        y: card.dogHeight * 0.66
        width: card.width
        height: content.implicitHeight + 18 + 18
        radius: 24
        color: "white"
        SoftShadow { anchors.fill: parent; radius: 24; color: "#14161613"; offsetY: 8; blur: 24; z: -1 }

        Column {
            id: content
            x: 12
            y: 18
            width: parent.width - 24
            Item { width: 1; height: Math.max(0, card.topInset - 18) }
            Item {
                width: parent.width
                height: 36
                StreakNavButton {
                    objectName: "previousMonth"
                    anchors.left: parent.left
                    iconSource: Assets.icon("chevronRight16")
                    mirrored: true
                    label: I18n.t("streak_calendar.previous_month")
                    active: card.model.canPrevious
                    onTapped: card.model.previousMonth()
                }
                Text {
                    objectName: "monthTitle"
                    anchors.centerIn: parent
                    text: card.model.monthTitle
                    font.family: Theme.texts.titleMedium.font.family
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: "#161613"
                }
                StreakNavButton {
                    objectName: "nextMonth"
                    anchors.right: parent.right
                    iconSource: Assets.icon("chevronRight16")
                    label: I18n.t("streak_calendar.next_month")
                    active: card.model.canNext
                    onTapped: card.model.nextMonth()
                }
            }
            Item { width: 1; height: 12 }
            Row {
                Accessible.ignored: true
                Repeater {
                    model: card.model.weekdayInitials
                    delegate: Text {
                        required property string modelData
                        width: content.width / 7
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        font.family: Theme.texts.bodySmall.font.family
                        font.pixelSize: 13
                        color: "#B5AF95"
                    }
                }
            }
            Item { width: 1; height: 8 }
            Item {
                id: gridBox
                objectName: "monthGrid"
                width: parent.width
                height: grid.implicitHeight
                Grid {
                    id: grid
                    columns: 7
                    rowSpacing: 8
                    opacity: 1
                    Repeater {
                        model: card.model.monthCells
                        delegate: StreakMonthDay {
                            required property var modelData
                            width: content.width / 7
                            cell: modelData
                        }
                    }
                    // the new month fades in when the month changes
                    property int shownKey: card.model.shownMonthKey
                    onShownKeyChanged: if (!Motion.reduced) fadeIn.restart()
                    NumberAnimation { id: fadeIn; target: grid; property: "opacity"; from: 0; to: 1; duration: 220 }
                }
                DragHandler {
                    id: swipe
                    target: null
                    xAxis.enabled: true
                    yAxis.enabled: false
                    onActiveChanged: if (!active) card.model.swipe(centroid.velocity.x)
                }
            }
            Item { width: 1; height: 14 }
            StreakMonthLegend {
                width: parent.width
                freezesInPlay: card.model.freezesInPlay
            }
        }
    }

    // the ledge dog sways about the point where it sits on the card
    ImageAsset {
        id: dog
        objectName: "ledgeDog"
        x: (card.width - card.dogWidth) / 2
        width: card.dogWidth
        height: card.dogHeight
        source: Assets.image("mascotLedge")
        Accessible.ignored: true
        transform: Rotation {
            origin.x: dog.width / 2
            origin.y: dog.height * 0.66
            angle: Motion.reduced ? 0 : 2 * sway.eased - 1
        }
        QtObject {
            id: sway
            property real value: 0.5
            readonly property real eased: value < 0.5 ? 2 * value * value : 1 - Math.pow(-2 * value + 2, 2) / 2
        }
        SequentialAnimation {
            running: !Motion.reduced
            loops: Animation.Infinite
            NumberAnimation { target: sway; property: "value"; from: 0; to: 1; duration: 1500 }
            NumberAnimation { target: sway; property: "value"; from: 1; to: 0; duration: 1500 }
        }
    }
}
