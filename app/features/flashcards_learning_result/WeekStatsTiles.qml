import QtQuick
import QtQuick.Shapes
import Tavirol

// The tiles under the week chart, those with a value in one row of equal shares: change
// against last week, best day, share of remembered terms.
Row {
    id: tiles
    required property WeekProgressStepModel week
    spacing: 10
    readonly property int count: (tiles.week.hasChange ? 1 : 0) + (tiles.week.hasBestDay ? 1 : 0) + (tiles.week.hasRemembered ? 1 : 0)
    readonly property real tileWidth: tiles.count > 0 ? (tiles.width - 10 * (tiles.count - 1)) / tiles.count : 0
    readonly property color changeColour: tiles.week.changePercent >= 1 ? "#3FA34D"
                                          : tiles.week.changePercent < 0 ? "#6E6A58" : Theme.colors.onSurface

    WeekStatTile {
        objectName: "tileChange"
        visible: tiles.week.hasChange
        width: tiles.tileWidth
        label: I18n.t("learning_results.week_progress.vs_last_week")
        Row {
            spacing: 2
            Shape {
                objectName: "changeArrow"
                visible: tiles.week.changePercent !== 0
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                rotation: tiles.week.changePercent < 0 ? 180 : 0
                ShapePath {
                    strokeColor: tiles.changeColour
                    strokeWidth: 2.4
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    startX: 10; startY: 17
                    PathLine { x: 10; y: 4 }
                    PathMove { x: 4.5; y: 9.5 }
                    PathLine { x: 10; y: 4 }
                    PathLine { x: 15.5; y: 9.5 }
                }
            }
            CountUpText {
                value: Math.abs(tiles.week.changePercent)
                formatter: function (n) { return String(n) + "%"; }
                font.family: Theme.texts.titleLarge.font.family
                font.pixelSize: 22
                font.bold: true
                color: tiles.changeColour
            }
        }
    }
    WeekStatTile {
        objectName: "tileBestDay"
        visible: tiles.week.hasBestDay
        width: tiles.tileWidth
        label: I18n.t("learning_results.week_progress.best_day")
        Row {
            spacing: 4
            Text {
                text: tiles.week.bestDayName
                font.family: Theme.texts.titleLarge.font.family
                font.pixelSize: 22
                font.bold: true
                color: Theme.colors.onSurface
            }
            Text {
                anchors.baseline: parent.children[0].baseline
                text: String(tiles.week.bestDayTotal)
                font.family: Theme.texts.titleLarge.font.family
                font.pixelSize: 14
                font.weight: Font.Medium
                color: "#8C8670"
            }
        }
    }
    WeekStatTile {
        objectName: "tileRemembered"
        visible: tiles.week.hasRemembered
        width: tiles.tileWidth
        label: I18n.t("learning_results.week_progress.remembered")
        CountUpText {
            value: tiles.week.rememberedPercent
            formatter: function (n) { return String(n) + "%"; }
            font.family: Theme.texts.titleLarge.font.family
            font.pixelSize: 22
            font.bold: true
            color: Theme.colors.onSurface
        }
    }
}
