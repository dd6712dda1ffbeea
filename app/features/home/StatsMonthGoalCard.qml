import QtQuick
import Tavirol

// The month's words against the goal: a ring with the words done and the goal, the title
// with an edit mark, and the words a day still needed (or that the goal is reached). A tap
// opens the learning-goal sheet.
StatsCard {
    id: card
    objectName: "stats-month-goal"
    property HomeStatisticsModel model
    radius: 22
    tappable: true
    onTapped: card.model.openGoalSheet()

    StatsGrowth { id: growth }

    Row {
        id: body
        width: card.width - 2 * card.padding
        spacing: 14

        Item {
            width: 118
            height: 118
            StatsRingPainter {
                objectName: "statsMonthGoalRing"
                anchors.fill: parent
                trackColor: "#F4F0DE"
                color: "#FF8A2A"
                progress: (card.model ? card.model.monthGoalShare : 0) * growth.value
            }
            Column {
                anchors.centerIn: parent
                CountUpText {
                    objectName: "statsMonthGoalDone"
                    anchors.horizontalCenter: parent.horizontalCenter
                    value: card.model ? card.model.monthGoalDone : 0
                    font.family: Theme.texts.displaySmall.font.family
                    font.pixelSize: 28
                    font.weight: Font.Bold
                }
                StatsCaption {
                    objectName: "statsMonthGoalOf"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: card.model ? card.model.monthGoalOf : ""
                }
            }
        }
        Column {
            width: body.width - 118 - body.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Row {
                spacing: 6
                StatsCardTitle {
                    text: I18n.t("home_page.stats.month_goal_title")
                }
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: Assets.icon("edit16")
                    Accessible.ignored: true
                }
            }
            StatsRichText {
                objectName: "statsMonthGoalText"
                width: parent.width
                source: card.model ? card.model.monthGoalText : ""
            }
        }
    }
}
