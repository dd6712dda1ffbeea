import QtQuick
import Tavirol

// Everything known of a term in one column: heading, definition, example, picture, related
// words and, for a saved term, its learning statistics. The owner makes the model from one
// of TermViewGridData's factories; `actions` go to the right of the heading.
Column {
    id: root
    objectName: "termViewGrid"
    required property TermViewGridModel model
    default property alias actions: heading.actions
    spacing: 24

    TermViewMainInformationSection {
        id: heading
        width: root.width
        grid: root.model
        TermPlayAudioButton {
            visible: root.model.locale.length > 0
            text: root.model.text
            locale: root.model.locale
            size: 40
        }
    }

    // Definition.
    TermTranslationSection {
        objectName: "definitionSection"
        visible: root.model.translatable && root.model.definition.length > 0
        width: root.width
        index: 1
        title: I18n.t("term_view.sections.definition.title")
        content: root.model.definitionSection
        locale: root.model.locale
    }
    TermPlainSection {
        objectName: "definitionPlainSection"
        visible: root.model.showDefinition && !(root.model.translatable && root.model.definition.length > 0)
        width: root.width
        index: 1
        title: I18n.t("term_view.sections.definition.title")
        text: root.model.definition
        locale: root.model.locale
        loading: root.model.isLoading
    }

    // Example.
    TermTranslationSection {
        objectName: "exampleSection"
        visible: root.model.translatable && root.model.example.length > 0
        width: root.width
        index: 2
        title: I18n.t("term_view.sections.example.title")
        content: root.model.exampleSection
        locale: root.model.locale
        highlightedWord: root.model.text
    }
    TermPlainSection {
        objectName: "examplePlainSection"
        visible: root.model.showExample && !(root.model.translatable && root.model.example.length > 0)
        width: root.width
        index: 2
        title: I18n.t("term_view.sections.example.title")
        text: root.model.example
        highlightedWord: root.model.text
        locale: root.model.locale
        loading: root.model.isLoading
    }

    TermViewGridImageSection {
        width: root.width
        picture: root.model.picture
        label: root.model.pictureLabel
    }

    TermRelatedWords {
        objectName: "synonymsSection"
        width: root.width
        index: 3
        title: I18n.t("term_view.sections.synonyms.title")
        words: root.model.synonyms
        grid: root.model
    }
    TermRelatedWords {
        objectName: "antonymsSection"
        width: root.width
        index: 4
        title: I18n.t("term_view.sections.antonyms.title")
        words: root.model.antonyms
        grid: root.model
    }
    TermRelatedWords {
        objectName: "collocationsSection"
        width: root.width
        index: 5
        title: I18n.t("term_view.sections.collocations.title")
        words: root.model.collocations
        grid: root.model
    }

    TermRepetitionsSection {
        visible: root.model.showRepetitions
        width: root.width
        history: root.model.repetitions.history
        progress: root.model.showMemoryBar ? root.model.progress : null
    }
}
