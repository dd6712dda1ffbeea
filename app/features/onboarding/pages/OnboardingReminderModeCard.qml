import QtQuick
import Tavirol

// One reminder mode of the reminder set-up page: icon, title with an optional badge, an
// optional subtitle and, while selected, a trailing text (a check mark when none is given).
// A selected card is filled and outlined; an unselected one is a faint panel.
Rectangle {
    id: card
    property string icon
    property string title
    property string subtitle
    property string badge
    property bool selected: false
    property string trailingText
    signal tapped()
    readonly property color ink: Theme.colors.onPrimary

    Accessible.role: Accessible.Button
    Accessible.name: card.title
    Accessible.checkable: true
    Accessible.checked: card.selected

    implicitHeight: Math.max(56, content.implicitHeight + 32)
    radius: 20
    color: card.selected ? Theme.withOpacity(card.ink, 0.22) : Theme.withOpacity(card.ink, 0.08)
    border.width: card.selected ? 2 : 0
    border.color: card.ink

    Row {
        id: content
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
        spacing: 12
        Text {
            id: iconText
            anchors.verticalCenter: parent.verticalCenter
            text: card.icon
            font.pixelSize: 24
            color: card.ink
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - iconText.width - trailingHolder.width - 2 * content.spacing
            spacing: 4
            Flow {
                width: parent.width
                spacing: 8
                Text {
                    text: card.title
                    font: Theme.texts.titleMedium.font
                    color: card.ink
                    wrapMode: Text.WordWrap
                    width: Math.min(implicitWidth, texts.width)
                }
                Rectangle {
                    visible: card.badge.length > 0
                    width: badgeText.implicitWidth + 12
                    height: badgeText.implicitHeight + 4
                    radius: height / 2
                    color: card.ink
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: card.badge
                        font: Theme.texts.labelSmall.font
                        color: Theme.colors.primary
                    }
                }
            }
            Text {
                visible: card.subtitle.length > 0
                width: parent.width
                text: card.subtitle
                wrapMode: Text.WordWrap
                font: Theme.texts.bodyMedium.font
                color: Theme.withOpacity(card.ink, 0.8)
            }
        }
        // The label keeps its own size; the holder takes the label's width only while shown,
        // so the label never binds its width to its own implicit width.
        Item {
            id: trailingHolder
            anchors.verticalCenter: parent.verticalCenter
            visible: card.selected
            width: visible ? trailingLabel.implicitWidth : 0
            height: trailingLabel.implicitHeight
            Text {
                id: trailingLabel
                objectName: card.objectName + "Trailing"
                text: card.trailingText.length > 0 ? card.trailingText : "\u2713"
                font.family: Theme.texts.titleLarge.font.family
                font.pixelSize: card.trailingText.length > 0 ? Theme.texts.titleLarge.font.pixelSize : 16
                font.bold: true
                color: card.ink
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: card.tapped()
    }
}
