pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The activity of the last 26 weeks: the title and the totals, the painted grid and the
// month labels under it.
Column {
    id: recent
    required property StreakCalendarViewModel model
    readonly property real cellWidth: (width - 50) / 26

    Flow {
        width: parent.width
        spacing: 12
        Text {
            text: I18n.t("streak_calendar.recent_title")
            font.family: Theme.texts.titleSmall.font.family
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: "#161613"
        }
        Text {
            objectName: "recentTotals"
            textFormat: Text.StyledText
            text: BoldFilled.span(I18n.plural("streak_calendar.count_days", recent.model.recentDays, ["{}"]),
                                  recent.model.recentDaysText, "#161613")
                  + " · " + BoldFilled.span(I18n.plural("streak_calendar.count_words", recent.model.recentWords, ["{}"]),
                                            recent.model.recentWordsText, "#161613")
            font.family: Theme.texts.bodySmall.font.family
            font.pixelSize: 13
            color: "#6E6A58"
        }
    }
    Item { width: 1; height: 10 }
    StreakRecentPainter {
        objectName: "recentGrid"
        width: recent.width
        height: 89
        cellWidth: recent.cellWidth
        entries: recent.model.recentEntries
        Accessible.ignored: true
    }
    Item { width: 1; height: 6 }
    Item {
        width: parent.width
        height: 14
        Accessible.ignored: true
        Repeater {
            model: recent.model.recentMonthLabels
            delegate: Text {
                required property var modelData
                x: modelData.column * (recent.cellWidth + 2)
                text: modelData.text
                font.family: Theme.texts.labelSmall.font.family
                font.pixelSize: 11
                color: "#B5AF95"
            }
        }
    }
}
