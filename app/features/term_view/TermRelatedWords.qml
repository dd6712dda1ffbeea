pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// One related-words section of a grid: its title and the chips; placeholders while loading.
TermSection {
    id: section
    required property var words
    required property TermViewGridModel grid
    titleSpacing: 12
    loading: section.grid.isLoading
    hasContent: section.words.length > 0

    Flow {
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
}
