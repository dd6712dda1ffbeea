pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The list the new words go into: the lists of the current pair, headed by all words (the
// first row is chosen until the user taps another); a new list can be made here.
Column {
    id: lists
    objectName: "wordListSelectionStep"
    property WordsImportViewModel wizard: null
    readonly property var rows: {
        const out = [];
        const items = selector.items;
        for (let i = 0; i < items.length; ++i)
            if (items[i].kind !== "heading") out.push(items[i]);
        return out;
    }
    spacing: 12

    WordListSelectorModel { id: selector }

    // The first row is the default choice once the lists are there.
    onRowsChanged: chooseDefault()
    onWizardChanged: chooseDefault()
    Component.onCompleted: chooseDefault()
    function chooseDefault() {
        if (!lists.wizard || lists.rows.length === 0 || lists.wizard.selectedWordListId.length > 0) return;
        Qt.callLater(() => {
            if (lists.wizard && lists.wizard.selectedWordListId.length === 0 && lists.rows.length > 0)
                lists.wizard.selectWordList(String(lists.rows[0].id), String(lists.rows[0].label));
        });
    }

    Text {
        width: lists.width
        wrapMode: Text.Wrap
        text: I18n.t("words_import.wordListSelectionStep.title")
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
    }
    AppButton {
        objectName: "importCreateList"
        width: lists.width
        kind: "outlined"
        presets: ["minimumSize:48"]
        text: "+  " + I18n.t("words_import.wordListSelectionStep.createNew")
        onClicked: AppNavigation.openSheet(Qt.resolvedUrl("../word_list/CreateWordListModal.qml"), {},
                                           "wordListCreateForm", "dynamic", {padding: 32, bottomPadding: 40})
    }
    Loading {
        visible: selector.loading
        anchors.horizontalCenter: parent.horizontalCenter
        width: 32
        height: 32
    }
    Text {
        objectName: "importListsFailed"
        visible: selector.failed
        width: lists.width
        wrapMode: Text.Wrap
        text: I18n.t("words_import.wordListSelectionStep.errorLoadingLists")
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.error
    }
    Rectangle {
        visible: !selector.loading && !selector.failed && lists.rows.length === 0
        width: lists.width
        height: visible ? 120 : 0
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.colors.outline
        Column {
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.t("words_import.wordListSelectionStep.noListsFound")
                font: Theme.texts.titleSmall.font
                color: Theme.colors.onSurface
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.t("words_import.wordListSelectionStep.noListsFoundDescription")
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
    ListView {
        visible: !selector.loading && lists.rows.length > 0
        width: lists.width
        height: Math.min(contentHeight, 200)
        clip: true
        spacing: 8
        boundsBehavior: Flickable.StopAtBounds
        model: lists.rows
        delegate: Rectangle {
            id: row
            required property var modelData
            readonly property bool chosen: lists.wizard !== null && lists.wizard.selectedWordListId === String(row.modelData.id)
            objectName: "importList_" + String(row.modelData.id)
            width: ListView.view.width
            height: 48
            radius: 12
            color: row.chosen ? Theme.withOpacity(Theme.colors.primary, 0.1) : "transparent"
            border.width: row.chosen ? 2 : 1
            border.color: row.chosen ? Theme.colors.primary : Theme.colors.outline
            Text {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 64
                elide: Text.ElideRight
                text: String(row.modelData.label)
                font.pixelSize: Theme.texts.bodyLarge.font.pixelSize
                font.weight: row.chosen ? Font.DemiBold : Font.Normal
                color: row.chosen ? Theme.colors.primary : Theme.colors.onSurface
            }
            ImageAsset {
                visible: row.chosen
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: Assets.icon("check16")
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: lists.wizard.selectWordList(String(row.modelData.id), String(row.modelData.label))
            }
        }
    }
    AppButton {
        objectName: "importListContinue"
        width: lists.width
        presets: ["filledPrimary", "minimumSize:64"]
        enabled: lists.wizard !== null && (lists.wizard.hasWordListsInData || lists.wizard.selectedWordListId.length > 0)
        text: I18n.tCapitalized("common.actions.continue")
        onClicked: lists.wizard.nextStep()
    }
}
