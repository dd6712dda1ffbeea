import QtQuick
import Tavirol

// Editing a saved term's translation, example and definition; the term itself is shown
// and cannot be changed. The save button shows only while there is a change to store.
Rectangle {
    id: screen
    objectName: "termUpdateScreen"
    property int termId: 0
    color: Theme.pageBackground

    TermUpdateModel {
        id: vm
        termId: screen.termId
        onCloseRequested: AppNavigation.pop()
    }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("pages.term_update")
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: footer.top }
        contentHeight: form.implicitHeight + 48
        clip: true
        TermAdditionManualForm {
            id: form
            x: 32
            y: 24
            width: screen.width - 64
            termControl: vm.textField
            translationControl: vm.translationField
            exampleControl: vm.exampleField
            definitionControl: vm.definitionField
        }
    }

    FooterButton {
        id: footer
        objectName: "termUpdateSave"
        visible: vm.formValid
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        label: I18n.t("termAddition.manual.saveButton")
        onClicked: vm.save()
    }
}
