import QtQuick
import Tavirol

// The sheet of a word known by its text: it looks the word up and shows what is found, with
// the other senses below and the report note last; a refused lookup shows why above the
// plain view.
TermSheetWrapper {
    id: page
    objectName: "termViewSheet"
    property int requestKey
    property int sheetKey
    property alias text: vm.text
    readonly property TermViewSheetModel model: vm
    width: parent ? parent.width : 390

    TermViewSheetModel {
        id: vm
        requestKey: page.requestKey
    }

    Column {
        width: page.width - 64
        spacing: 12
        WarningInfoContainer {
            objectName: "termValidationError"
            visible: vm.validationTitle.length > 0 || vm.validationDescription.length > 0
            width: parent.width
            title: vm.validationTitle
            description: vm.validationDescription
        }
        TermViewGrid {
            width: parent.width
            model: vm.grid
            TermInDeckStateButton {
                visible: vm.hasMain
                model: vm.button
            }
        }
    }

    TermAlternativeTranslations {
        width: page.width - 64
        sheet: vm
    }

    WordReportDisclaimer {
        objectName: "termViewReportNote"
        width: page.width - 64
        canReport: vm.canReport
        onReportRequested: vm.openReport()
    }
}
