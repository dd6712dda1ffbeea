import QtQuick
import Tavirol

// One word of a collection as a word pick card: the card content follows the user's display
// choices; `pickState` is "have" once the deck holds the word, "picked" or "pickable" when it
// can be picked, else "plain". A tap toggles a word that can be picked and opens the details
// of any other; "more" always opens them.
WordPickCard {
    id: tile
    property string learningLocale
    signal toggled()
    signal opened()
    readonly property bool togglable: tile.pickState === "pickable" || tile.pickState === "picked"
    hasMoreAction: true
    audioLocale: tile.audioText.length > 0 ? tile.learningLocale : ""
    onTapped: tile.togglable ? tile.toggled() : tile.opened()
    onMoreClicked: tile.opened()
}
