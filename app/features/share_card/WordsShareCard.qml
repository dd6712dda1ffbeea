import QtQuick
import Tavirol

// The words card: how many words the user has practised, and the last ones.
ShareCardFrame {
    id: card
    // StatsShareData: practisedCount, words, studiedDays, streak, lastWeek, weekDays, weekTotal.
    property var stats: ({})
    readonly property int count: Number(card.stats.practisedCount || 0)

    BigFigure {
        width: parent.width
        value: String(card.count)
        label: I18n.plural("share_card.words.label", card.count, [String(card.count)])
    }
    ShareCardWords {
        y: 160
        width: parent.width
        words: card.stats.words || []
    }
}
