pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The option cards of a question page: full width, 16 apart, in the on-primary colour. A
// chosen card is filled, with a border and a check mark; the others have an 8 % tint.
Flickable {
    id: cards
    required property OnboardingQuestionModel model
    property bool scrolls: true
    property bool showIcons: false
    interactive: cards.scrolls
    clip: true
    contentHeight: column.implicitHeight + (cards.scrolls ? 120 : 0)
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        x: 24
        width: cards.width - 48
        spacing: 16
        Repeater {
            model: cards.model.options
            delegate: Rectangle {
                id: card
                required property var modelData
                required property int index
                objectName: "option_" + card.modelData.name
                readonly property bool chosen: card.modelData.selected
                width: column.width
                height: Math.max(64, content.implicitHeight + 32)
                radius: 20
                // chosen: a solid fill (opaque, the page colour lightened); else an 8 % tint
                color: card.chosen ? Qt.tint(Theme.colors.primary, Theme.withOpacity(Theme.colors.onPrimary, 0.28)) : Theme.withOpacity(Theme.colors.onPrimary, 0.08)
                border.width: card.chosen ? 2 : 0
                border.color: Theme.colors.onPrimary
                Row {
                    id: content
                    anchors.verticalCenter: parent.verticalCenter
                    x: 20
                    width: card.width - 40 - 32
                    spacing: 14
                    OnboardingOptionIcon {
                        visible: cards.showIcons
                        anchors.verticalCenter: parent.verticalCenter
                        icon: card.modelData.icon
                        color: Theme.colors.onPrimary
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: content.width - (cards.showIcons ? 38 : 0)
                        spacing: 2
                        Text {
                            width: parent.width
                            text: card.modelData.label
                            wrapMode: Text.WordWrap
                            font: Theme.texts.titleMedium.font
                            color: Theme.colors.onPrimary
                        }
                        Text {
                            visible: text.length > 0
                            width: parent.width
                            text: card.modelData.subtitle
                            wrapMode: Text.WordWrap
                            font: Theme.texts.bodySmall.font
                            color: Theme.withOpacity(Theme.colors.onPrimary, 0.8)
                        }
                    }
                }
                Rectangle {
                    visible: card.chosen
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24; height: 24; radius: 12
                    color: Theme.colors.onPrimary
                    Text {
                        anchors.centerIn: parent
                        text: "\u2713"
                        font.pixelSize: 15
                        font.bold: true
                        color: Theme.colors.primary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: cards.model.tap(card.index)
                }
            }
        }
    }
}
