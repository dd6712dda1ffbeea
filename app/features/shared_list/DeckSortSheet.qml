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
            { section: "word_list_page.sortSheet.section.dates", label: "word_list_page.sortSheet.dateAdded.label",
              choices: [ { key: "word_list_page.sortSheet.direction.newest", order: "newest" },
                         { key: "word_list_page.sortSheet.direction.oldest", order: "deck" } ] },
            { section: "word_list_page.sortSheet.section.word", label: "word_list_page.sortSheet.alphabet.label",
              choices: [ { key: "word_list_page.sortBy.alphabet.asc", order: "alphabet" },
                         { key: "word_list_page.sortBy.alphabet.desc", order: "alphabetDesc" } ] }
        ]
        delegate: Column {
            id: group
            required property var modelData
            width: sheet.inner
            spacing: 8
            topPadding: 20
            Text {
                text: I18n.t(group.modelData.section)
                font: Theme.texts.labelLarge.font
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                text: I18n.t(group.modelData.label)
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurface
            }
            Row {
                spacing: 8
                Repeater {
                    model: group.modelData.choices
                    delegate: Rectangle {
                        id: choice
                        required property var modelData
                        readonly property bool current: sheet.preview && sheet.preview.order === choice.modelData.order
                        objectName: "deckSort_" + choice.modelData.order
                        width: choiceText.implicitWidth + 32
                        height: 40
                        radius: 20
                        color: choice.current ? Theme.colors.primary : Theme.withOpacity(Theme.colors.onSurface, 0.06)
                        Text {
                            id: choiceText
                            anchors.centerIn: parent
                            text: I18n.t(choice.modelData.key)
                            font: Theme.texts.bodyMedium.font
                            color: choice.current ? Theme.colors.onPrimary : Theme.colors.onSurface
                        }
                        MouseArea { anchors.fill: parent; onClicked: sheet.pick(choice.modelData.order) }
                    }
                }
            }
        }
    }
}
