import QtQuick
import Tavirol

// The words card: how many words the user has practised, the last of them in the word
// grid, and the streak and practice-days pills.
ShareCardFrame {
    id: card
    // StatsShareData: practisedCount, words, studiedDays, streak, lastWeek, week...
    property var stats: ({})
    readonly property int count: Number(card.stats.practisedCount || 0)
    readonly property int streak: Number(card.stats.streak || 0)
    readonly property int studiedDays: Number(card.stats.studiedDays || 0)
    backgroundColor: "#E6EDFF"
    title: I18n.t("share_card.my_words_title")
    headline: I18n.plural("share_card.words", card.count, [String(card.count)])

    ShareCardWordGrid {
        width: parent.width
        height: Math.max(0, parent.height - 10 - 150)
        words: card.stats.words || []
        total: card.count
        accentColor: "#2F54E2"
    }
    ShareCardBottomRow {
        id: bottom
        y: parent.height - 150
        width: parent.width
        mascot: Assets.image("mascotMedal")
        pills: {
            const out = [];
            if (card.streak >= 2) out.push(bottom.pillColumn.streak(card.streak));
            if (card.studiedDays >= 1) out.push(bottom.pillColumn.days(card.studiedDays));
            return out;
        }
    }
}
