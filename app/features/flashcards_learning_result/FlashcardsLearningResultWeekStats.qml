import QtQuick
import Tavirol

// The week statistics step: the header, the chart of new and reviewed words per day with
// the goal line, the tiles and the tip. Shows a week of today alone until the real week
// arrives (and when it fails); the chart is built anew for the real week.
Flickable {
    id: step
    objectName: "resultWeekStats"
    required property FlashcardsLearningResultNotifier notifier
    readonly property bool compact: step.height < 700
    contentHeight: column.implicitHeight + 128
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    WeekProgressStepModel {
        id: week
        barAreaHeight: step.compact ? 120 : 190
    }

    Column {
        id: column
        x: 16
        y: Theme.sizes.screenPaddingTop + 16
        width: step.width - 32

        Text {
            objectName: "weekTitle"
            width: parent.width - 116
            text: I18n.t("learning_results.week_progress.title")
            font: Theme.texts.displayLarge.font
            renderType: Theme.texts.displayLarge.renderType
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 16
            color: Theme.colors.onSurface
        }
        Item { width: 1; height: 6 }
        StatsRichText {
            objectName: "weekHeader"
            width: parent.width - 116
            source: I18n.plural(week.headerKey, week.total, [String(week.total)])
        }
        Item { width: 1; height: step.compact ? 36 : 48 }
        Loader {
            id: chartLoader
            width: parent.width
            // Built anew when the real week replaces the placeholder.
            property int built: -1
            function rebuild() {
                chartLoader.built = week.revision;
                chartLoader.setSource(Qt.resolvedUrl("WeekProgressChart.qml"), { "week": week });
            }
            Component.onCompleted: chartLoader.rebuild()
            Connections {
                target: week
                function onRevisionChanged() {}
                function onChanged() { if (week.revision !== chartLoader.built) chartLoader.rebuild(); }
            }
        }
        Item { width: 1; height: tiles.visible ? (step.compact ? 12 : 16) : 0 }
        WeekStatsTiles {
            id: tiles
            objectName: "weekTiles"
            width: parent.width
            week: week
            visible: week.hasChange || week.hasBestDay || week.hasRemembered
        }
        Item { width: 1; height: tip.visible ? 10 : 0 }
        Rectangle {
            id: tip
            objectName: "weekTip"
            visible: week.hasTip
            width: parent.width
            height: visible ? tipText.implicitHeight + 28 : 0
            radius: 16
            color: "#FFF1E3"
            StatsRichText {
                id: tipText
                x: 16
                y: 14
                width: parent.width - 32
                font.pixelSize: 14
                lineHeight: 1.35
                color: Theme.colors.onSurface
                source: I18n.plural(week.tipKey, week.tipCount, week.tipArgs)
            }
        }
    }
}
