pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The three visibilities of a deck as option tiles (private, link, public); a tap asks for
// that value, the owner decides. `pending` shows a small progress mark on its tile.
Column {
    id: options
    property string current: "link"
    property string pending: ""
    signal chosen(string value)
    spacing: 10

    Repeater {
        model: ["private", "link", "public"]
        delegate: Rectangle {
            id: option
            required property string modelData
            readonly property bool selected: options.current === option.modelData
            objectName: "deckVisibility_" + option.modelData
            width: options.width
            height: optionText.implicitHeight + 28
            radius: 18
            color: option.selected ? Theme.withOpacity(Theme.colors.primaryContainer, 0.45) : Theme.colors.surfaceContainerHighest
            border.width: option.selected ? 2 : 1
            border.color: option.selected ? Theme.colors.primary : Theme.colors.outlineVariant
            Accessible.role: Accessible.RadioButton
            Accessible.name: I18n.t("shared_list.deck.vis_" + option.modelData)  // not-a-key: the prefix of the "vis_" texts
            Item {
                id: mark
                x: 14
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    visible: options.pending !== option.modelData
                    radius: 11
                    color: "transparent"
                    border.width: 2
                    border.color: option.selected ? Theme.colors.primary : Theme.colors.outline
                    Rectangle {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        radius: 5
                        visible: option.selected
                        color: Theme.colors.primary
                    }
                }
                Loading {
                    anchors.centerIn: parent
                    visible: options.pending === option.modelData
                    size: 22
                }
            }
            Column {
                id: optionText
                x: 50
                width: option.width - 64
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    width: parent.width
                    text: I18n.t("shared_list.deck.vis_" + option.modelData)  // not-a-key: the prefix of the "vis_" texts
                    font: Theme.texts.titleMedium.font
                    color: option.selected ? Theme.colors.primary : Theme.colors.onSurface
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: I18n.t("shared_list.who." + option.modelData + "_text")
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: options.chosen(option.modelData)
            }
        }
    }
}
