import QtQuick
import Tavirol

// The button under the list: the bulk actions in selection mode, bringing all shown learned
// terms back on the learned tab, else practising the ready terms.
Rectangle {
    id: footer
    objectName: "wordListFooter"
    required property WordListViewModel view
    readonly property string mode: footer.view.footerMode
    visible: mode.length > 0
    height: visible ? 88 : 0
    color: Theme.pageBackground

    AppButton {
        objectName: "wordListSelectionActions"
        visible: footer.mode === "selection"
        anchors { left: parent.left; right: parent.right; margins: 16; verticalCenter: parent.verticalCenter }
        presets: ["filledPrimary", "minimumSize:56"]
        enabled: footer.view.selectedCount > 0
        text: footer.view.pluralText("word_list_page.selection.footer_actions", footer.view.selectedCount)
        onClicked: {
            if (footer.view.selectedCount > 0)
                AppNavigation.openSheet(Qt.resolvedUrl("WordListSelectionActionsSheet.qml"), {view: footer.view},
                                        "wordListSelectionActions", "dynamic", {padding: 32, bottomPadding: 32});
        }
    }
    AppButton {
        objectName: "wordListBringAllBack"
        visible: footer.mode === "bringBack"
        anchors { left: parent.left; right: parent.right; margins: 16; verticalCenter: parent.verticalCenter }
        kind: "outlined"
        presets: ["outlinedPrimary", "minimumSize:56"]
        text: footer.view.pluralText("word_list_page.learned.bring_all_back", footer.view.shownCount)
        onClicked: footer.view.confirmBringAllBack()
    }
    AppButton {
        objectName: "wordListPractise"
        visible: footer.mode === "practise"
        anchors { left: parent.left; right: parent.right; margins: 16; verticalCenter: parent.verticalCenter }
        presets: ["filledPrimary", "minimumSize:56"]
        enabled: !footer.view.starting
        text: footer.view.pluralText("practiceCard.submit", footer.view.practiseCount)
              + (footer.view.practiseExtraCount > 0 ? "  (+" + footer.view.practiseExtraCount + ")" : "")
        onClicked: footer.view.practise()
    }
}
