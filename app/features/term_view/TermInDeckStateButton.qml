import QtQuick
import Tavirol

// Adds a dictionary entry to the deck, or opens the actions of the term already in it. The
// owner's view model makes the button's model (it holds the entry and the callback).
Item {
    id: button
    objectName: "termInDeckStateButton"
    required property TermInDeckStateButtonModel model
    readonly property string resting: model.restingState
    width: 40
    height: 40
    Accessible.role: Accessible.Button

    readonly property color fill: resting === "added" ? "#66DE5D" : resting === "notInDeckPrimary" ? Theme.colors.primary : Theme.colors.tertiary
    readonly property color ink: resting === "added" ? "#336F2F" : resting === "notInDeckPrimary" ? Theme.colors.onPrimary : Theme.colors.onTertiary

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.fill
    }
    TintedIcon {
        objectName: "termInDeckStateIcon"
        visible: !button.model.adding
        anchors.centerIn: parent
        width: button.resting === "inDeck" ? 24 : 16
        height: width
        source: Assets.icon(button.resting === "added" ? "check16" : button.resting === "inDeck" ? "menu24" : "plus16")
        color: button.ink
    }
    Loading {
        anchors.centerIn: parent
        visible: button.model.adding
        size: 18
    }
    TapHandler { enabled: button.model.tappable; onTapped: button.model.tap() }
}
