import QtQuick
import Tavirol

// Deleting a list: whether its words go too (on at first), delete or cancel.
Column {
    id: sheet
    objectName: "deleteWordListConfirmationModal"
    property WordListViewModel view: null
    property real listId: -1
    property int sheetKey: 0
    property bool withWords: true
    width: parent ? parent.width : 390
    spacing: 16

    WordListSelectorModel {
        id: selector
        view: sheet.view
    }

    Text {
        width: sheet.width
        text: I18n.t("word_list.delete_confirmation_title")
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    Item {
        width: sheet.width
        height: 48
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 72
            wrapMode: Text.Wrap
            text: I18n.t("word_list.delete_with_words_option")
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
        }
        AppSwitch {
            objectName: "deleteWordListWithWords"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            value: sheet.withWords
            onToggled: sheet.withWords = !sheet.withWords
        }
    }
    AppButton {
        objectName: "deleteWordListConfirm"
        width: sheet.width
        presets: ["filledPrimary", "minimumSize:56"]
        text: I18n.t("common.actions.delete")
        onClicked: {
            selector.deleteList(sheet.listId, sheet.withWords);
            AppNavigation.closeSheet(sheet.sheetKey);
        }
    }
    AppButton {
        width: sheet.width
        kind: "text"
        text: I18n.t("common.actions.cancel")
        onClicked: AppNavigation.closeSheet(sheet.sheetKey)
    }
}
