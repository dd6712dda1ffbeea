pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// One related-words section of a grid: its title and the chips.
Column {
    id: section
    required property string title
    required property var words
    required property TermViewGridModel grid
    spacing: 12
    visible: words.length > 0 || grid.isLoading

    Text {
        text: section.title
        font: Theme.texts.labelLarge.font
        color: Theme.colors.onSurfaceVariant
    }
    Flow {
        visible: !section.grid.isLoading
        width: section.width
        spacing: 8
        Repeater {
            model: section.words
            delegate: TermRelatedChip {
                id: chip
                required property string modelData
                text: chip.modelData
                locale: section.grid.locale
                sourceLanguageCode: section.grid.relatedSourceLanguage
                translationLanguageCode: section.grid.relatedTranslationLanguage
                openable: section.grid.relatedOpenable
                onLongPressed: section.grid.openRelatedWord(chip.modelData)
            }
        }
    }
    ContainerSkeleton {
        visible: section.grid.isLoading
        width: section.width
        height: 40
    }
}
