import QtQuick
import Tavirol

// The card of the word of the day: a word pick card with the word-list display choices, a
// pronunciation button, "more", and the add button (the "in your words" tag once the deck
// holds the word). A tap on the card or on "more" opens the word's details.
WordPickCard {
    id: card
    objectName: "dailyWordCard"
    required property DailyWordViewModel model
    content: card.model.content
    pickState: card.model.pickState
    hasAddAction: true
    hasMoreAction: true
    addEnabled: !card.model.adding
    audioText: card.model.audioText
    audioLocale: card.model.audioText.length > 0 ? card.model.learningLocale : ""
    onTapped: card.model.openDetails()
    onMoreClicked: card.model.openDetails()
    onAddClicked: card.model.addToDeck()
}
