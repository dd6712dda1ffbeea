import QtQuick
import Tavirol

// One result card of the add-term screen: the heading, the term or translation under it,
// the other translations, the part of speech, definition and example, and the add button.
// Collapsed cards are cut at 130 points, or lower when that is where the first line of the
// definition ends (the line that tells meanings apart), and fade out at the bottom.
Rectangle {
    id: card
    objectName: "termAdditionCard"
    property TermAdditionCardModel card: null
    property bool expanded: true
    property bool loading: false
    property bool tertiary: false
    signal tapped()
    radius: 16
    color: card.expanded ? Theme.colors.surfaceContainerHighest : Theme.colors.surface
    border.color: Theme.colors.outlineVariant
    border.width: 1
    readonly property real collapsedHeight: definition.visible
        ? Math.max(130, Math.min(content.implicitHeight, definition.y + definition.firstLineHeight) + 32)
        : 130
    implicitHeight: card.expanded ? content.implicitHeight + 32 : card.collapsedHeight
    clip: true

    MouseArea {
        anchors.fill: parent
        onClicked: card.tapped()
    }

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 6
        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, addButton.height)
            Text {
                id: heading
                objectName: "termAdditionCardHeading"
                anchors { left: parent.left; right: addButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: card.card ? card.card.heading : ""
                font: Theme.texts.titleLarge.font
                color: Theme.colors.onSurface
                wrapMode: Text.Wrap
            }
            Rectangle {
                id: addButton
                objectName: "termAdditionCardAdd"
                readonly property TermInDeckStateButtonModel model: card.card ? card.card.addButton : null
                visible: addButton.model !== null
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 44
                height: 44
                radius: 22
                color: addButton.model && addButton.model.inDeck ? Theme.colors.primaryContainer
                                                                 : (card.tertiary ? Theme.colors.tertiary : Theme.colors.primary)
                Text {
                    anchors.centerIn: parent
                    text: !addButton.model ? "" : addButton.model.adding ? "…" : addButton.model.inDeck ? "✓" : "+"
                    font: Theme.texts.titleLarge.font
                    color: addButton.model && addButton.model.inDeck ? Theme.colors.onPrimaryContainer
                                                                     : (card.tertiary ? Theme.colors.onTertiary : Theme.colors.onPrimary)
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: addButton.model !== null && addButton.model.tappable
                    onClicked: addButton.model.tap()
                }
            }
        }
        Text {
            objectName: "termAdditionCardSubheading"
            visible: text.length > 0
            width: parent.width
            text: card.card ? card.card.subheading : ""
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Text {
            visible: text.length > 0
            width: parent.width
            text: card.card ? card.card.otherTranslations : ""
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Text {
            visible: text.length > 0
            objectName: "termAdditionCardPartOfSpeech"
            text: card.card ? card.card.partOfSpeech : ""
            font: Theme.texts.labelMedium.font
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            id: definition
            objectName: "termAdditionCardDefinition"
            readonly property real firstLineHeight: definitionMetrics.height
            visible: text.length > 0
            width: parent.width
            text: card.card ? card.card.definition : ""
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
            FontMetrics {
                id: definitionMetrics
                font: definition.font
            }
        }
        Text {
            visible: text.length > 0
            width: parent.width
            text: card.card ? card.card.example : ""
            font.italic: true
            font.pixelSize: Theme.texts.bodyMedium.font.pixelSize
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Rectangle {
            objectName: "termAdditionCardProgress"
            visible: card.loading
            width: parent.width
            height: 3
            radius: 1.5
            color: Theme.colors.primaryContainer
        }
    }

    // the fade at the bottom of a collapsed card whose content goes on below
    Rectangle {
        visible: !card.expanded && content.implicitHeight + 32 > card.height
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 1 }
        height: 16
        radius: card.radius
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withOpacity(card.color, 0) }
            GradientStop { position: 1; color: card.color }
        }
    }
}
