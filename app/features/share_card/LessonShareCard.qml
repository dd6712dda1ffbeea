pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The lesson card: how many words were new or practised, the accuracy and the streak, and
// the first words of the lesson.
ShareCardFrame {
    id: card
    // LessonShareData: wordsAreNew, termCount, words, streak, accuracy.
    property var lesson: ({})
    readonly property int count: Number(card.lesson.termCount || 0)

    BigFigure {
        width: parent.width
        value: String(card.count)
        label: I18n.plural(card.lesson.wordsAreNew ? "share_card.lesson.new_words" : "share_card.lesson.practised_words",
                           card.count, [String(card.count)])
    }
    Row {
        y: 150
        spacing: 12
        Repeater {
            model: [
                { value: String(Number(card.lesson.accuracy || 0)) + "%", label: I18n.t("share_card.lesson.accuracy") },
                { value: String(Number(card.lesson.streak || 0)), label: I18n.t("share_card.lesson.streak") }
            ]
            delegate: Rectangle {
                id: tile
                required property var modelData
                width: (card.width - 48 - 12) / 2
                height: 72
                radius: 16
                color: "#FFFFFF"
                Text {
                    x: 14
                    y: 8
                    text: String(tile.modelData.value)
                    font: Theme.texts.titleLarge.font
                    color: Theme.colors.primary
                }
                Text {
                    x: 14
                    y: 42
                    text: String(tile.modelData.label)
                    font: Theme.texts.bodySmall.font
                    color: "#6E6A58"
                }
            }
        }
    }
    ShareCardWords {
        y: 240
        width: parent.width
        words: card.lesson.words || []
    }
}
