import QtQuick
import Tavirol

// The learning time of the last 7 days, with one small bar per day. A tap opens the days
// sheet of learning time.
StatsCard {
    id: card
    objectName: "stats-time"
    property HomeStatisticsModel model
    radius: 22
    tappable: true
    onTapped: card.model.openTimeDays()

    // The height the content needs; the pair of week cards takes the larger one.
    readonly property real naturalHeight: body.implicitHeight + 14 + mini.implicitHeight + 2 * card.padding

    StatsGrowth { id: growth }

    Item {
        width: card.width - 2 * card.padding
        height: Math.max(card.height, card.naturalHeight) - 2 * card.padding

        Column {
            id: body
            width: parent.width
            spacing: 10
            StatsLabelWithDates {
                width: body.width
                label: I18n.t("home_page.stats.time_learning")
            }
            CountUpText {
                objectName: "statsTimeValue"
                width: body.width
                value: card.model ? card.model.weekMinutes : 0
                formatter: function (n) { return card.model ? card.model.learningTimeText(n) : String(n); }
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 14
                font.family: Theme.texts.displaySmall.font.family
                font.pixelSize: 30
                font.weight: Font.Bold
            }
        }
        StatsMiniDays {
            id: mini
            anchors.bottom: parent.bottom
            width: parent.width
            bars: card.model ? card.model.timeBars : []
            letters: card.model ? card.model.weekLetters : []
            barColor: "#CFD8FB"
            lastColor: Theme.colors.primary
            growth: growth.value
        }
    }
}
