import QtQuick
import Tavirol

// The last 7 days' remembered share, with one small bar per day. A tap opens the days sheet
// of remembered words.
StatsCard {
    id: card
    objectName: "stats-remembered"
    property HomeStatisticsModel model
    radius: 22
    tappable: true
    onTapped: card.model.openRememberedDays()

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
                label: I18n.t("home_page.stats.remembered")
            }
            CountUpText {
                objectName: "statsRememberedPercent"
                value: card.model ? card.model.rememberedPercent : 0
                formatter: function (n) { return n + "%"; }
                font.family: Theme.texts.displaySmall.font.family
                font.pixelSize: 30
                font.weight: Font.Bold
            }
        }
        StatsMiniDays {
            id: mini
            anchors.bottom: parent.bottom
            width: parent.width
            bars: card.model ? card.model.rememberedBars : []
            letters: card.model ? card.model.weekLetters : []
            barColor: "#3FA34D"
            lastColor: "#3FA34D"
            growth: growth.value
        }
    }
}
