pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Pills one above the other, left-aligned; each entry {icon, color, label}.
Column {
    id: pills
    property var entries: []
    property real maxWidth: 320
    spacing: 8
    Repeater {
        model: pills.entries
        delegate: ShareCardPill {
            required property var modelData
            objectName: "shareCardPill"
            maxWidth: pills.maxWidth
            icon: String(modelData.icon)
            iconColor: String(modelData.color)
            label: String(modelData.label)
        }
    }

    // The three pills the cards share.
    function streak(days: real): var {
        return { icon: "flame", color: "#FF8A2A", label: I18n.plural("share_card.day_streak", days, [String(days)]) }
    }
    function remembered(percent: real): var {
        return { icon: "checkCircle", color: "#3FA34D", label: I18n.tArgs("share_card.remembered", [String(percent)]) }
    }
    function days(count: real): var {
        return { icon: "calendar", color: "#2F54E2", label: I18n.plural("share_card.days_of_practice", count, [String(count)]) }
    }
}
