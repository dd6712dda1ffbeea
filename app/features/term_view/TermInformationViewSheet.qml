import QtQuick
import Tavirol

// The sheet of stored details: the saved term when there is one, with its answers and memory
// bar, and the report note last; missing details are completed while it is open.
TermSheetWrapper {
    id: page
    objectName: "termInformationViewSheet"
    property int requestKey
    property int sheetKey
    readonly property TermInformationViewSheetModel model: vm
    width: parent ? parent.width : 390

    TermInformationViewSheetModel {
        id: vm
        requestKey: page.requestKey
    }

    TermViewGrid {
        width: page.width - 64
        model: vm.grid
        TermInDeckStateButton { model: vm.button }
    }

    WordReportDisclaimer {
        objectName: "termInformationReportNote"
        width: page.width - 64
        canReport: vm.canReport
        onReportRequested: vm.openReport()
    }
}
