import QtQuick
import Tavirol

// The lesson card: whether the words were new or practised, how many, the first of them in
// the word grid, and the streak and accuracy pills.
ShareCardFrame {
    id: card
    // LessonShareData: wordsAreNew, termCount, words, streak, accuracy.
    property var lesson: ({})
    readonly property int count: Number(card.lesson.termCount || 0)
    readonly property int streak: Number(card.lesson.streak || 0)
    readonly property int accuracy: Number(card.lesson.accuracy || 0)
    backgroundColor: "#FFF1DC"
    title: I18n.t(card.lesson.wordsAreNew ? "share_card.lesson_learned" : "share_card.lesson_practised")
    headline: I18n.plural(card.lesson.wordsAreNew ? "share_card.new_words" : "share_card.words", card.count, [String(card.count)])

    ShareCardWordGrid {
        width: parent.width
        height: Math.max(0, parent.height - 10 - 150)
        words: card.lesson.words || []
        total: card.count
        accentColor: "#8A6A2E"
    }
    ShareCardBottomRow {
        id: bottom
        y: parent.height - 150
        width: parent.width
        mascot: Assets.image("mascotFetchCard")
        pills: {
            const out = [];
            if (card.streak >= 2) out.push(bottom.pillColumn.streak(card.streak));
            if (card.accuracy >= 60) out.push(bottom.pillColumn.remembered(card.accuracy));
            return out;
        }
    }
}
