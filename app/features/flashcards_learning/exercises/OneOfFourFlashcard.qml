pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The one-of-four card: the question and four answers in one column. Below the top it shows
// only its frame. Every decision is in OneOfFourFlashcardModel.
Item {
    id: card
    objectName: "oneOfFourFlashcard"
    property string cardKey
    property bool isTop: false
    property QtObject stackModel: null
    readonly property OneOfFourFlashcardModel model: vm

    OneOfFourFlashcardModel {
        id: vm
        stack: card.stackModel
        cardKey: card.cardKey
        isTop: card.isTop
    }

    DecoratedFlashcard {
        id: frame
        anchors.fill: parent
        // The whole card leaves to the right once the answer is shown long enough.
        transform: FlashcardSuccessExitAnimation { card: frame; leaving: vm.finishing }

        Column {
            id: content
            visible: card.isTop
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12
            opacity: card.isTop ? 1 : 0
            Behavior on opacity { enabled: !Motion.reduced; NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

            Text {
                objectName: "oneOfFourQuestion"
                width: content.width
                topPadding: 8
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 16
                text: vm.questionText
                font.family: Theme.texts.titleLarge.font.family
                font.pixelSize: 26
                font.weight: Font.DemiBold
                color: Theme.colors.onSurface
            }
            Text {
                objectName: "oneOfFourPartOfSpeech"
                visible: vm.partOfSpeech !== "" && TermCardSpeech.preferencesRevision >= 0
                         && TermCardSpeech.showsDetail("wordFront", "partOfSpeech")
                width: content.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: vm.partOfSpeech
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurfaceVariant
            }
            Column {
                id: options
                width: content.width
                spacing: 12
                readonly property real optionHeight: Math.max(48, (content.height - y - 3 * 12) / 4)
                Repeater {
                    model: vm.options
                    delegate: OneOfFourOptionTile {
                        id: tile
                        required property var modelData
                        required property int index
                        objectName: "oneOfFourOption_" + tile.index
                        width: options.width
                        height: options.optionHeight
                        text: tile.modelData.text
                        state: tile.modelData.state
                        isDisabled: tile.modelData.disabled
                        onTapped: vm.optionTapped(tile.index)
                    }
                }
            }
        }
    }
}
