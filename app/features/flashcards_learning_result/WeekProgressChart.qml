pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tavirol

// The week chart card: the legend, the bars of new (primary) and reviewed (green) words
// per day under a dashed goal line, and the day labels; the peeking dog over its top right
// corner. The bars rise one after another, 60 ms apart, over an entrance of 1060 ms.
Item {
    id: chart
    objectName: "weekProgressChart"
    required property WeekProgressStepModel week
    width: parent ? parent.width : 358
    height: card.height
    readonly property var days: chart.week.days
    readonly property real columnWidth: (card.width - 2 * card.padding) / Math.max(1, chart.days.length)

    StageIntro {
        id: intro
        duration: 1060
    }

    StatsCard {
        id: card
        width: chart.width
        height: legend.implicitHeight + 12 + chart.week.barAreaHeight + 10 + 48 + 2 * padding
        radius: 24
        backgroundColor: "white"

        Column {
            width: card.width - 2 * card.padding
            spacing: 0

            WeekChartLegend {
                id: legend
                width: parent.width
                week: chart.week
            }
            Item { width: 1; height: 12 }
            Item {
                id: bars
                objectName: "weekBarArea"
                width: parent.width
                height: chart.week.barAreaHeight

                Row {
                    anchors.fill: parent
                    Repeater {
                        model: chart.days
                        delegate: WeekChartBar {
                            required property var modelData
                            required property int index
                            width: chart.columnWidth
                            height: bars.height
                            day: modelData
                            progress: intro.progress
                        }
                    }
                }
                Shape {
                    objectName: "weekGoalLine"
                    visible: chart.week.hasGoal
                    width: parent.width
                    height: 2
                    y: bars.height - chart.week.goalLineOffset - 1
                    ShapePath {
                        strokeColor: "#FF8A2A"
                        strokeWidth: 2
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [3, 2]
                        startX: 0; startY: 1
                        PathLine { x: bars.width; y: 1 }
                    }
                }
            }
            Item { width: 1; height: 10 }
            Row {
                width: parent.width
                Repeater {
                    model: chart.days
                    delegate: Column {
                        id: label
                        required property var modelData
                        width: chart.columnWidth
                        spacing: 4
                        StatsPawDot {
                            anchors.horizontalCenter: parent.horizontalCenter
                            color: label.modelData.total > 0 ? "#FF8A2A" : "#E6E0C6"
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: label.modelData.isToday ? I18n.t("learning_results.week_progress.today") : label.modelData.label
                            font.family: Theme.texts.bodySmall.font.family
                            font.pixelSize: Theme.texts.bodySmall.font.pixelSize
                            font.bold: label.modelData.isToday
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
                            color: label.modelData.isToday ? Theme.colors.onSurface : "#8C8670"
                        }
                    }
                }
            }
        }
    }

    MascotStage {
        id: dog
        objectName: "weekPeekingDog"
        designSize: Qt.size(120, 109.54838709677419)
        width: 120
        height: 109.54838709677419
        x: chart.width + 8 - width
        y: -height + 6
        ImageAsset {
            anchors.fill: parent
            source: Assets.image("mascotPeek")
            transformOrigin: Item.Bottom
            rotation: 360 * (-0.0056 + 0.0112 * StageMath.wave(dog.clock * 48, 3.0, 0))
        }
    }
}
