pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The week card: the words of this week and a bar per day.
ShareCardFrame {
    id: card
    property var stats: ({})
    readonly property int total: Number(card.stats.weekTotal || 0)
    readonly property var days: card.stats.weekDays || []
    readonly property real peak: Math.max(1, Math.max.apply(null, card.days.length > 0 ? card.days : [1]))

    BigFigure {
        width: parent.width
        value: String(card.total)
        tint: "#2F7D5B"
        label: I18n.plural("share_card.week.label", card.total, [String(card.total)])
    }
    Row {
        y: 200
        height: 260
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        Repeater {
            model: card.days.length
            delegate: Item {
                id: bar
                required property int index
                readonly property real value: Number(card.days[bar.index] || 0)
                width: 30
                height: 260
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    radius: 8
                    height: Math.max(8, 240 * bar.value / card.peak)
                    color: bar.value > 0 ? "#2F7D5B" : "#E8E0CC"
                }
            }
        }
    }
}
