import QtQuick
import Tavirol

// The footer of the public-deck sheet, under its scrolled content: while terms are chosen,
// the button that adds them; nothing otherwise.
Item {
    id: footer
    objectName: "publicDeckViewFooter"
    property PublicDeckViewModel model: null
    readonly property bool shown: !!footer.model && footer.model.chosenCount > 0 && !footer.model.hideInteractivity
    visible: footer.shown
    width: parent ? parent.width : 390
    implicitHeight: footer.shown ? button.implicitHeight : 0

    FooterButton {
        id: button
        objectName: "publicDeckAddSelected"
        hasAction: !!footer.model && !footer.model.adding
        label: footer.model ? I18n.plural("explore_pages.collection.actions.addSelected", footer.model.chosenCount,
                                          [String(footer.model.chosenCount)]) : ""
        onClicked: footer.model.addChosen()
    }
}
