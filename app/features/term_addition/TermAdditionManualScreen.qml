import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// Writing a term by hand over the add-term screen's own form controls; the save button
// shows once the term and the translation hold text.
Rectangle {
    id: screen
    objectName: "termAdditionManualScreen"
    color: Theme.pageBackground

    TermAdditionManualModel {
        id: vm
        onSaved: function(termId) {
            AppNavigation.pop()
            AppNavigation.pushNamed("termAdditionSuccess", { "termId": String(termId) })
        }
    }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("termAddition.manual.title")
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
            termControl: vm.state.textField
            translationControl: vm.state.translationField
            exampleControl: vm.state.exampleField
            definitionControl: vm.state.definitionField
        }
    }

    FooterButton {
        id: footer
        objectName: "termAdditionManualSave"
        visible: vm.canSave
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        label: I18n.t("termAddition.manual.saveButton")
        labelView: vm.saving ? savingSpinner : null
        onClicked: vm.save()
    }

    Component {
        id: savingSpinner
        BusyIndicator {
            objectName: "termAdditionManualSaving"
            implicitWidth: 24
            implicitHeight: 24
            running: true
        }
    }
}
