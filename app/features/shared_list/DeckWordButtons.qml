pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The two large buttons of a deck's words: pick from the user's words, add a new word.
Row {
    id: buttons
    signal pick()
    signal addNew()
    spacing: 10

    Repeater {
        model: [
            {name: "pick", text: "shared_list.new.pick", icon: "check", filled: true},
            {name: "addNew", text: "shared_list.new.add_word", icon: "plus", filled: false}
        ]
        delegate: Rectangle {
            id: big
            required property var modelData
            objectName: "deckWords_" + String(big.modelData.name)
            width: (buttons.width - buttons.spacing) / 2
            height: 104
            radius: 20
            color: big.modelData.filled ? Theme.colors.primary : Theme.colors.surfaceContainerHighest
            border.width: big.modelData.filled ? 0 : 1
            border.color: Theme.colors.outlineVariant
            Accessible.role: Accessible.Button
            Accessible.name: label.text
            LineIcon {
                x: 14
                y: 14
                width: 24
                height: 24
                name: String(big.modelData.icon)
                color: big.modelData.filled ? Theme.colors.onPrimary : Theme.colors.onSurface
            }
            Text {
                id: label
                x: 14
                width: big.width - 28
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 14
                maximumLineCount: 2
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                text: I18n.t(String(big.modelData.text))
                font: Theme.texts.titleSmall.font
                color: big.modelData.filled ? Theme.colors.onPrimary : Theme.colors.onSurface
            }
            MouseArea {
                anchors.fill: parent
                onClicked: String(big.modelData.name) === "pick" ? buttons.pick() : buttons.addNew()
            }
        }
    }
}
