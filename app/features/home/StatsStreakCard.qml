import QtQuick
import Tavirol

// The streak: the flame with the streak number, the days to the next milestone (or an
// invitation to start a streak), and a chevron. A tap opens the streak calendar.
StatsCard {
    id: card
    objectName: "stats-streak"
    property HomeStatisticsModel model
    radius: 22
    tappable: true
    onTapped: card.model.openStreakCalendar()

    Item {
        id: body
        width: card.width - 2 * card.padding
        height: flame.height

        StreakFlame {
            id: flame
            width: 72
            height: 72 / 0.88
        }
        CountUpText {
            objectName: "statsStreakNumber"
            x: 4
            y: flame.height / 4
            width: flame.width - 8
            height: flame.height * 0.6
            value: card.model ? card.model.streak : 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.Fit
            minimumPixelSize: 10
            font.family: Theme.texts.displaySmall.font.family
            font.pixelSize: 34
            font.weight: Font.Bold
            color: "white"
        }
        Column {
            x: flame.width + 14
            width: body.width - x - 16 - 8
            anchors.verticalCenter: body.verticalCenter
            spacing: 2
            StatsCardTitle {
                objectName: "statsStreakTitle"
                width: parent.width
                text: card.model ? card.model.streakTitle : ""
            }
            StatsCaption {
                objectName: "statsStreakHint"
                width: parent.width
                text: card.model ? card.model.streakHint : ""
            }
        }
        StatsChevron {
            anchors.right: body.right
            anchors.verticalCenter: body.verticalCenter
        }
    }
}
