import QtQuick
import Tavirol

// A word card in a list from which the user picks or adds words. `state` is "plain",
// "pickable", "picked" or "have". Without `hasAddAction` a pickable or picked card is in
// selection mode: its add button only shows the state and taps go to the card.
Item {
    id: card
    objectName: "wordPickCard"
    property WordCardContentModel content
    property string pickState: "plain"
    property bool hasAddAction: false
    // False while an addition runs: the add button shows, dimmed, and takes no tap.
    property bool addEnabled: true
    property bool hasMoreAction: false
    // A play button for this text in this locale, when both are given.
    property string audioText
    property string audioLocale
    signal tapped()
    signal addClicked()
    signal moreClicked()
    implicitHeight: layout.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.selectable: true
    Accessible.selected: look.picked

    WordPickLookModel {
        id: look
        state: card.pickState
        hasAddAction: card.hasAddAction
    }

    MouseArea {
        objectName: "wordPickCardTap"
        anchors.fill: parent
        onClicked: card.tapped()
    }

    WordCardLayout {
        id: layout
        width: card.width
        height: card.height
        content: card.content
        backgroundColor: look.tinted ? Qt.tint(Theme.colors.surface, Theme.withOpacity(Theme.colors.primary, 0.08))
                                     : Theme.colors.surface
        borderColor: look.border === "primary" ? Theme.colors.primary
                                              : look.border === "outline" ? Theme.withOpacity(Theme.colors.outline, 0.32)
                                                                          : "transparent"
        borderWidth: look.border === "primary" ? 1.5 : look.border === "outline" ? 1 : 0
        hasMore: card.hasMoreAction
        hasFooter: look.inYourWordsTag
        onMoreClicked: card.moreClicked()
        footer: Item {
            width: parent ? parent.width : 0
            height: tag.visible ? tag.height : 0
            InYourWordsTag {
                id: tag
                objectName: "wordPickInYourWords"
                visible: look.inYourWordsTag
                anchors.right: parent.right
                width: Math.min(implicitWidth, parent.width)
                height: implicitHeight
            }
        }
        Row {
            TermPlayAudioButton {
                visible: card.audioText.length > 0 && card.audioLocale.length > 0
                size: 40
                colorStyle: "transparent"
                text: card.audioText
                locale: card.audioLocale
            }
            TermDeckAddButton {
                objectName: "wordPickAddButton"
                isAdded: look.addButton === "check"
                displayOnly: look.addButton === "plus"
                tappable: look.addTappable && card.addEnabled
                opacity: look.addTappable && !card.addEnabled ? 0.5 : 1
                onPressed: card.addClicked()
            }
        }
    }
}
