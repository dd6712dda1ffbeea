pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The days sheet: the remembered share or the learning time per day or month over 7 days,
// 30 days or 12 months. In the longer ranges a tap or a drag over the bars reads one step.
Column {
    id: sheet
    objectName: "statsDaysSheet"
    // "remembered" or "time", and the statistics it shows (given by the opener).
    property string kind: "remembered"
    property var stats
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    width: parent ? parent.width : 350
    spacing: 16

    StatsDaysSheetModel {
        id: days
        kind: sheet.kind
        stats: sheet.stats
    }

    Text {
        objectName: "statsDaysTitle"
        width: sheet.width
        text: I18n.t(days.titleKey)
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }

    WordListPillTabs {
        objectName: "statsDaysPeriods"
        width: sheet.width
        items: days.tabs
        selected: days.period
        onActivated: value => days.choosePeriod(value)
    }

    Row {
        spacing: 8
        Text {
            id: headline
            objectName: "statsDaysHeadline"
            text: days.headlineValue
            font.family: Theme.texts.displaySmall.font.family
            font.pixelSize: 34
            font.weight: Font.Bold
            color: Theme.colors.onSurface
        }
        Text {
            objectName: "statsDaysCaption"
            anchors.baseline: headline.baseline
            width: sheet.width - headline.width - 8
            text: days.headlineCaption
            font: Theme.texts.bodyMedium.font
            color: "#8C8670"
            elide: Text.ElideRight
        }
    }

    Item {
        id: chart
        objectName: "stats-days-bars"
        width: sheet.width
        height: 130
        readonly property int count: Math.max(1, days.bars.length)
        readonly property real barWidth: (chart.width - days.gap * (chart.count - 1)) / chart.count

        Row {
            anchors.bottom: parent.bottom
            spacing: days.gap
            Repeater {
                model: days.bars
                delegate: Item {
                    id: step
                    required property var modelData
                    required property int index
                    objectName: "statsDaysBar_" + step.index
                    width: chart.barWidth
                    height: chart.height
                    opacity: step.modelData.dimmed ? 0.4 : 1

                    Rectangle {
                        id: bar
                        objectName: "statsDaysBarFill"
                        anchors.bottom: parent.bottom
                        width: step.width
                        height: step.modelData.height
                        radius: days.radius
                        color: step.modelData.tone === "none" ? "#F1ECD6"
                             : step.modelData.tone === "last" ? (days.kind === "time" ? Theme.colors.primary : "#3FA34D")
                             : (days.kind === "time" ? "#CFD8FB" : "#3FA34D")
                    }
                    Text {
                        objectName: "statsDaysBarLabel"
                        visible: days.showBarLabels && step.modelData.label.length > 0
                        anchors.bottom: bar.top
                        anchors.bottomMargin: 4
                        width: step.width + days.gap
                        x: -days.gap / 2
                        horizontalAlignment: Text.AlignHCenter
                        maximumLineCount: 1
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 7
                        text: step.modelData.label
                        font.family: Theme.texts.bodySmall.font.family
                        font.pixelSize: Theme.texts.labelSmall.font.pixelSize
                        font.weight: Font.DemiBold
                        color: step.modelData.last ? Theme.colors.onSurface : "#8C8670"
                    }
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            preventStealing: true
            onClicked: mouse => days.pickAt(mouse.x, chart.width, true)
            onPositionChanged: mouse => {
                if (pressed)
                    days.pickAt(mouse.x, chart.width, false);
            }
        }
    }

    Item {
        id: names
        objectName: "statsDaysStepNames"
        width: sheet.width
        height: 18

        Row {
            visible: !days.spreadNames
            spacing: days.gap
            Repeater {
                model: days.spreadNames ? [] : days.stepNames
                delegate: Text {
                    id: name
                    required property var modelData
                    objectName: "statsDaysStepName"
                    width: chart.barWidth
                    horizontalAlignment: Text.AlignHCenter
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 6
                    text: name.modelData.text
                    font.family: Theme.texts.bodySmall.font.family
                    font.pixelSize: Theme.texts.labelSmall.font.pixelSize
                    font.weight: name.modelData.bold ? Font.Bold : Font.Normal
                    color: name.modelData.bold ? Theme.colors.onSurface : "#8C8670"
                }
            }
        }
        Repeater {
            model: days.spreadNames ? days.stepNames : []
            delegate: Text {
                id: spread
                required property var modelData
                required property int index
                objectName: "statsDaysStepName"
                width: names.width / 3
                x: spread.index === 0 ? 0 : spread.index === 1 ? Math.floor((chart.count - 1) / 2) * (chart.barWidth + days.gap) + chart.barWidth / 2 - spread.width / 2 : names.width - spread.width
                horizontalAlignment: spread.index === 0 ? Text.AlignLeft : spread.index === 1 ? Text.AlignHCenter : Text.AlignRight
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 6
                text: spread.modelData.text
                font.family: Theme.texts.bodySmall.font.family
                font.pixelSize: Theme.texts.labelSmall.font.pixelSize
                font.weight: spread.modelData.bold ? Font.Bold : Font.Normal
                color: spread.modelData.bold ? Theme.colors.onSurface : "#8C8670"
            }
        }
    }

    Text {
        objectName: "statsDaysHint"
        visible: days.showHint
        width: sheet.width
        text: I18n.t("home_page.stats.tap_bar")
        font: Theme.texts.bodySmall.font
        color: "#8C8670"
        wrapMode: Text.Wrap
    }

    Text {
        objectName: "statsDaysExplain"
        width: sheet.width
        text: I18n.t(days.explainKey)
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
}
