import QtQuick
import Tavirol

// The streak calendar: the streak under a flame, the chips, the month card, the next
// milestone and 26 weeks of activity. The body stays empty while the studied days load.
Rectangle {
    id: screen
    objectName: "streakCalendarScreen"
    color: Theme.pageBackground

    StreakCalendarViewModel { id: calendar }

    CustomAppBar {
        id: appBar
        width: parent.width
        title: I18n.t("pages.streak_calendar")
    }

    Flickable {
        objectName: "streakCalendarBody"
        anchors { top: appBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: calendar.loaded
        contentHeight: body.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            x: 16
            y: 8
            width: parent.width - 32

            // the header: the streak under a breathing flame, and the hint
            Row {
                spacing: 12
                width: parent.width
                Item {
                    width: 132
                    height: 150
                    StreakFlame {
                        id: flame
                        anchors.fill: parent
                        property real breath
                        readonly property real eased: breath < 0.5 ? 2 * breath * breath : 1 - Math.pow(-2 * breath + 2, 2) / 2
                        transform: Scale {
                            origin.x: flame.width / 2
                            origin.y: flame.height
                            xScale: flame.eased < 0.5 ? 1 - 0.04 * 2 * flame.eased : 0.96 + 0.07 * (2 * flame.eased - 1)
                            yScale: flame.eased < 0.5 ? 1 + 0.05 * 2 * flame.eased : 1.05 - 0.08 * (2 * flame.eased - 1)
                        }
                        SequentialAnimation on breath {
                            running: !Motion.reduced
                            loops: Animation.Infinite
                            NumberAnimation { from: 0; to: 1; duration: 1600 }
                            NumberAnimation { from: 1; to: 0; duration: 1600 }
                        }
                    }
                    Text {
                        objectName: "streakNumber"
                        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 18 }
                        width: parent.width - 36
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 16
                        text: calendar.current
                        font.family: Theme.texts.displayLarge.font.family
                        font.pixelSize: 56
                        font.weight: Font.Bold
                        color: "#FF8A2A"
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 144
                    spacing: 8
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: I18n.plural("streak_calendar.day_streak", calendar.current, [String(calendar.current)])
                        font.family: Theme.texts.displaySmall.font.family
                        font.pixelSize: 26
                        font.weight: Font.Bold
                        color: "#161613"
                    }
                    Text {
                        objectName: "streakHint"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: I18n.plural(calendar.hintKey, calendar.hintCount, [String(calendar.hintCount)])
                        font.family: Theme.texts.bodyMedium.font.family
                        font.pixelSize: 15
                        color: "#6E6A58"
                    }
                }
            }
            Item { width: 1; height: 16 }

            Flow {
                width: parent.width
                spacing: 8
                StreakCalendarChip {
                    objectName: "bestChip"
                    color: "#F4F0DE"
                    templateText: I18n.tArgs("streak_calendar.best", ["{}"])
                    value: calendar.bestText
                    icon: TintedIcon { anchors.fill: parent; source: Assets.icon("cup24"); color: "#161613" }
                }
                StreakCalendarChip {
                    objectName: "freezesChip"
                    visible: calendar.showFreezesChip
                    color: "#E4F4FD"
                    textColor: "#2B7DB0"
                    templateText: I18n.tArgs("streak_calendar.freezes", ["{}"])
                    value: calendar.freezesText
                    Accessible.role: Accessible.Button
                    icon: ImageAsset { anchors.fill: parent; source: Assets.image("streakFreeze") }
                    onTapped: calendar.openFreezeInfo()
                }
                StreakCalendarChip {
                    objectName: "studiedChip"
                    color: "#F4F0DE"
                    templateText: I18n.plural("streak_calendar.count_days", calendar.studiedCount, ["{}"])
                    value: calendar.studiedCountText
                    icon: PawPrint { anchors.fill: parent; color: "#FF8A2A" }
                }
            }
            Item { width: 1; height: 12 }
            StreakMonthCard { width: parent.width; model: calendar }
            Item { width: 1; height: 20 }
            StreakMilestoneCard { width: parent.width; model: calendar }
            Item { width: 1; height: 28 }
            StreakRecentGrid { width: parent.width; model: calendar }
        }
    }
}
