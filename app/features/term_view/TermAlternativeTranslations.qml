pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The other senses of a looked-up word, each in a card that opens on a tap and adds on its own.
Column {
    id: block
    objectName: "termAlternativeTranslations"
    required property TermViewSheetModel sheet
    spacing: 12
    visible: sheet.showAlternativesBlock

    Repeater {
        model: block.sheet.alternatives.length === 0 && block.sheet.alternativesLoading ? 3 : 0
        delegate: ContainerSkeleton {
            width: block.width
            height: 100
            cornerRadius: 16
        }
    }

    Text {
        visible: block.sheet.alternatives.length > 0
        text: I18n.t("term_view.sections.moreOptions.title")
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
    }

    Repeater {
        model: block.sheet.alternatives
        delegate: TermViewCard {
            id: card
            required property TermAlternativeCard modelData
            objectName: "alternativeCard_" + card.modelData.key
            width: block.width
            color: Theme.colors.surfaceContainerHighest
            expanded: block.sheet.selectedKey === card.modelData.key
            onTapped: block.sheet.selectCard(card.modelData.key)
            TermViewGrid {
                width: card.width - 24
                model: card.modelData.grid
                TermInDeckStateButton { model: card.modelData.button }
            }
        }
    }
}
