import QtQuick
import Tavirol

// Types one new word of a deck with the manual form of term addition; saving hands the
// three values over as typed and closes the sheet.
Rectangle {
    id: sheet
    objectName: "createPublicDeckCreateTermModal"
    property int sheetKey: 0
    property PublicDeckCreateTermModel model: null
    color: Theme.colors.surface
    width: parent ? parent.width : 390
    implicitHeight: bar.height + form.implicitHeight + 48 + (save.visible ? 64 : 0)

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        showBackButton: false
        title: I18n.t("public_deck.create.termAddition.title")
    }
    TermAdditionManualForm {
        id: form
        x: 32
        y: bar.height + 24
        width: sheet.width - 64
        termControl: sheet.model ? sheet.model.textControl : null
        translationControl: sheet.model ? sheet.model.translationControl : null
        exampleControl: sheet.model ? sheet.model.exampleControl : null
    }
    AppButton {
        id: save
        objectName: "publicDeckTermSave"
        visible: sheet.model && sheet.model.canSave
        x: 32
        y: form.y + form.implicitHeight + 24
        width: sheet.width - 64
        presets: ["filledPrimary", "minimumSize:48"]
        text: I18n.t("common.actions.save")
        onClicked: AppNavigation.closeSheet(sheet.sheetKey, sheet.model.result())
    }
}
