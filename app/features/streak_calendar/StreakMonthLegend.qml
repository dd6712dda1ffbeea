import QtQuick
import Tavirol

// The legend under the month grid: studied, frozen (only with freezes in play), missed.
Flow {
    id: legend
    property bool freezesInPlay: false
    spacing: 16
    Accessible.ignored: true

    component Item_: Row {
        id: entry
        property color fill
        property color ring: "transparent"
        property string key
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12; radius: 6
            color: entry.fill
            border.color: entry.ring
            border.width: entry.ring.a > 0 ? 1.5 : 0
        }
        Text {
            text: I18n.t(entry.key)
            font.family: Theme.texts.bodySmall.font.family
            font.pixelSize: 13
            color: "#6E6A58"
        }
    }
    Item_ { fill: "#FF8A2A"; key: "streak_calendar.legend.studied" }
    Item_ { objectName: "legendFrozen"; visible: legend.freezesInPlay; fill: "#A9DDF6"; ring: "#7CC7EE"; key: "streak_calendar.legend.frozen" }
    Item_ { fill: "#F4F0DE"; key: "streak_calendar.legend.missed" }
}
