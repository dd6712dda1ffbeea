import QtQuick
import Tavirol

// The footer of the pick-from-group sheet, under its scrolled content: while words are
// chosen, the button that hands them over (in the order they were chosen) and closes the
// sheet; nothing otherwise.
Item {
    id: footer
    objectName: "createPublicDeckPickFromGroupFooter"
    property PublicDeckPickFromGroupModel model: null
    property int sheetKey: 0
    readonly property bool shown: !!footer.model && footer.model.chosenCount > 0
    visible: footer.shown
    width: parent ? parent.width : 390
    implicitHeight: footer.shown ? button.implicitHeight : 0

    FooterButton {
        id: button
        objectName: "publicDeckPickSubmit"
        label: footer.model ? I18n.plural("public_deck.create.pickFromGroup.submit", footer.model.chosenCount,
                                          [String(footer.model.chosenCount)]) : ""
        onClicked: AppNavigation.closeSheet(footer.sheetKey, footer.model.chosenMaps())
    }
}
