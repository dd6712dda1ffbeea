pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The sort sheet: three sections of criteria, each a row with its two directions; choosing
// one applies and stores it and closes the sheet.
Column {
    id: sheet
    objectName: "wordListSortSheet"
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 12

    WordListSortModel { id: sort }

    Text {
        text: I18n.t("word_list_page.sortBy.title")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    Repeater {
        model: sort.sections
        delegate: Column {
            id: section
            required property var modelData
            width: sheet.width
            spacing: 10
            SortSectionTitle { title: String(section.modelData.title) }
            Repeater {
                model: section.modelData.rows
                delegate: SortChoiceRow {
                    required property var modelData
                    width: section.width
                    label: String(modelData.label)
                    hint: String(modelData.hint)
                    options: modelData.options
                    current: sort.current
                    onChosen: value => {
                        sort.choose(value);
                        AppNavigation.closeSheet(sheet.sheetKey);
                    }
                }
            }
        }
    }
}
