import QtQuick
import Tavirol

// The statistics section of the home sheet: a title and a column of cards, 14 apart. Only a
// gap 16 high while the deck loads or when it has no terms. Optional cards are created when
// their data arrives, so each one's entry animation runs when it first shows.
Item {
    id: section
    objectName: "homeStatistics"
    width: parent ? parent.width : 358
    implicitHeight: stats.hasTerms ? column.implicitHeight : 16
    height: section.implicitHeight

    HomeStatisticsModel { id: stats }

    Column {
        id: column
        visible: stats.hasTerms
        width: section.width
        spacing: 14

        Text {
            objectName: "homeStatisticsTitle"
            width: column.width
            text: I18n.t("home_page.stats.title")
            font: Theme.texts.titleLarge.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        StatsStreakCard {
            width: column.width
            model: stats
        }
        Loader {
            width: column.width
            active: stats.hasTerms && stats.showMonthGoal
            visible: active
            sourceComponent: monthGoal
            onLoaded: (item as StatsMonthGoalCard).model = stats
        }
        Loader {
            width: column.width
            active: stats.hasTerms && stats.showMemory
            visible: active
            sourceComponent: memory
            onLoaded: (item as StatsMemoryCard).model = stats
        }
        Loader {
            width: column.width
            active: stats.hasTerms && stats.showFillIn
            visible: active
            sourceComponent: fillIn
        }
        Loader {
            width: column.width
            active: stats.hasTerms && stats.showLastWeek
            visible: active
            sourceComponent: lastWeek
            onLoaded: (item as StatsWeekPair).model = stats
        }
        Loader {
            width: column.width
            active: stats.hasTerms && stats.showToughest
            visible: active
            sourceComponent: toughest
            onLoaded: (item as StatsToughestCard).model = stats
        }
        StatsShareButton {
            width: column.width
            onPressed: stats.shareProgress()
        }
    }

    Component {
        id: monthGoal
        StatsMonthGoalCard {}
    }
    Component {
        id: memory
        StatsMemoryCard {}
    }
    Component {
        id: fillIn
        StatsFillInCard {}
    }
    Component {
        id: lastWeek
        StatsWeekPair {}
    }
    Component {
        id: toughest
        StatsToughestCard {}
    }
}
