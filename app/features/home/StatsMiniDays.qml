pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Seven small bars, 34 high and 4 apart, one per day, with the day letters under them; the
// last (today) in its own colour and bold. A day without data is a low bar in the no-data
// colour.
Column {
    id: days
    // [{fraction, hasData, last}]
    property var bars: []
    property var letters: []
    property color barColor: "#3FA34D"
    property color lastColor: "#3FA34D"
    property real growth: 1
    readonly property int count: Math.max(1, days.bars.length)
    readonly property real barWidth: (days.width - 4 * (days.count - 1)) / days.count
    spacing: 4

    Item {
        width: days.width
        height: 34
        Row {
            anchors.bottom: parent.bottom
            spacing: 4
            Repeater {
                model: days.bars
                delegate: Rectangle {
                    id: miniBar
                    required property var modelData
                    required property int index
                    objectName: "statsMiniBar_" + miniBar.index
                    anchors.bottom: parent ? parent.bottom : undefined
                    width: days.barWidth
                    height: 34 * miniBar.modelData.fraction * days.growth
                    radius: 3
                    color: !miniBar.modelData.hasData ? "#F1ECD6" : (miniBar.modelData.last ? days.lastColor : days.barColor)
                }
            }
        }
    }
    Row {
        spacing: 4
        Repeater {
            model: days.letters
            delegate: Text {
                id: letter
                required property var modelData
                required property int index
                readonly property bool last: letter.index === days.letters.length - 1
                width: days.barWidth
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 1
                text: letter.modelData
                font.family: Theme.texts.bodySmall.font.family
                font.pixelSize: Theme.texts.labelSmall.font.pixelSize
                font.weight: letter.last ? Font.Bold : Font.Normal
                color: letter.last ? Theme.colors.onSurface : "#8C8670"
            }
        }
    }
}
