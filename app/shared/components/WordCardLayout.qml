import QtQuick
import Tavirol

// The card frame of one term: its picture at the left, beside it the heading, the
// definition and the example; the actions in the top-right corner; and, when there is a
// footer or a "more" action, a footer row with the "more" button and the footer content.
Item {
    id: card
    objectName: "wordCardLayout"
    property WordCardContentModel content
    // Buttons in the top-right corner.
    default property alias actions: actionRow.data
    // Content right of the "more" button.
    property alias footer: footerSlot.data
    property bool hasFooter: false
    property bool hasMore: false
    property color backgroundColor: Theme.colors.surface
    property color borderColor: "transparent"
    property real borderWidth: 0
    signal moreClicked()
    readonly property bool footerRow: card.hasFooter || card.hasMore
    implicitHeight: column.implicitHeight + 32

    // A faint shadow under the card.
    Rectangle {
        x: -0.5
        y: 1.1
        width: card.width + 1
        height: card.height + 1
        radius: 16.5
        color: Theme.withOpacity(Theme.shadowColor, 0.05)
    }
    Rectangle {
        objectName: "wordCardFrame"
        anchors.fill: parent
        radius: 16
        color: card.backgroundColor
        border.color: card.borderColor
        border.width: card.borderWidth
    }

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12
        Row {
            id: main
            width: column.width
            spacing: thumbnail.visible ? 12 : 0
            TermImageThumbnailView {
                id: thumbnail
                width: implicitWidth
                height: implicitHeight
                imageUrl: card.content ? card.content.picture : ""
                cornerRadius: 12
            }
            Column {
                id: texts
                width: main.width - thumbnail.width - main.spacing
                spacing: 4
                TermViewMainInformationSection {
                    width: texts.width
                    grid: card.content ? card.content.grid : placeholderGrid
                    // keeps clear of the corner actions
                    Item { width: actionRow.width; height: 1 }
                }
                TermExtraLine {
                    objectName: "wordCardDefinition"
                    width: texts.width
                    lineText: card.content ? card.content.definition.trim() : ""
                }
                TermExtraLine {
                    objectName: "wordCardExample"
                    width: texts.width
                    lineText: card.content ? card.content.example : ""
                    isItalic: true
                    highlightedWord: card.content ? card.content.highlightedWord : ""
                }
            }
        }
        Row {
            id: footerRowItem
            objectName: "wordCardFooter"
            visible: card.footerRow
            width: column.width
            spacing: 8
            WordCardMoreButton {
                id: more
                visible: card.hasMore
                width: visible ? implicitWidth : 0
                anchors.bottom: parent.bottom
                onPressed: card.moreClicked()
            }
            Item {
                id: footerSlot
                width: footerRowItem.width - more.width - (more.visible ? footerRowItem.spacing : 0)
                height: childrenRect.height
            }
        }
    }

    Row {
        id: actionRow
        anchors { right: parent.right; top: parent.top; rightMargin: 8; topMargin: 8 }
        spacing: 0
    }

    TermViewGridModel { id: placeholderGrid }
}
