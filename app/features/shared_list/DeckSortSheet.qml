pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The order of a shared list's words: by date added (newest, oldest = the deck's own
// order) or by the alphabet. Picking closes the sheet.
Column {
    id: sheet
    objectName: "deckSortSheet"
    property int sheetKey: 0
    property SharedListPreviewViewModel preview
    width: parent ? parent.width : 390
    leftPadding: 32
    rightPadding: 32
    readonly property real inner: width - 64

    function pick(order: string) {
        AppHaptics.lightImpact()
        if (sheet.preview) sheet.preview.order = order
        AppNavigation.closeSheet(sheet.sheetKey)
    }

    Text {
        text: I18n.t("word_list_page.sortBy.title")
        font: Theme.texts.displayMedium.font
        renderType: Theme.texts.displayMedium.renderType
        color: Theme.colors.onSurface
    }
    Repeater {
        model: [
            { section: "word_list_page.sortSheet.section.dates", label: "word_list_page.sortSheet.dateAdded.label", hint: "",
              choices: [ { key: "word_list_page.sortSheet.direction.newest", order: "newest" },
                         { key: "word_list_page.sortSheet.direction.oldest", order: "deck" } ] },
            { section: "word_list_page.sortSheet.section.word", label: "word_list_page.sortSheet.alphabet.label",
              hint: "word_list_page.sortSheet.alphabet.hint",
              choices: [ { key: "word_list_page.sortBy.alphabet.asc", order: "alphabet" },
                         { key: "word_list_page.sortBy.alphabet.desc", order: "alphabetDesc" } ] }
        ]
        delegate: Column {
            id: group
            required property var modelData
            width: sheet.inner
            spacing: 10
            topPadding: 20
            SortSectionTitle { title: I18n.t(group.modelData.section) }
            SortChoiceRow {
                objectName: "deckSortRow_" + group.modelData.choices[0].order
                width: group.width
                label: I18n.t(group.modelData.label)
                hint: group.modelData.hint.length > 0 ? I18n.t(group.modelData.hint) : ""
                options: group.modelData.choices.map(c => ({ label: I18n.t(c.key), value: c.order }))
                current: sheet.preview ? sheet.preview.order : ""
                optionNamePrefix: "deckSort_"
                onChosen: value => sheet.pick(value)
            }
        }
    }
}
