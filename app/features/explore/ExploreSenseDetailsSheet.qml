import QtQuick
import Tavirol

// The full dictionary details of one sense: loading, the details with the add button, or
// the error with a refresh.
Item {
    id: sheet
    objectName: "exploreSenseDetailsSheet"
    property int sheetKey: 0
    property ExploreSenseDetailsViewModel model
    // the sheet's scroll view, for the details' handle
    property Flickable sheetScroll: null
    width: parent ? parent.width : 390
    height: parent ? parent.height : 600
    // A sheet sizes itself by its content's implicit height.
    implicitHeight: sheet.model && sheet.model.state === "failed" ? failed.implicitHeight + 96 : details.implicitHeight

    Rectangle { anchors.fill: parent; color: Theme.colors.surface }

    TermSheetWrapper {
        id: details
        anchors.fill: parent
        sheetScroll: sheet.sheetScroll
        visible: sheet.model && sheet.model.state !== "failed"
        TermViewGrid {
            width: parent.width
            model: sheet.model.grid
            TermInDeckStateButton {
                objectName: "senseDetailsAdd"
                visible: sheet.model.state === "shown"
                model: sheet.model.addButton
            }
        }
        TermRepetitionsSection {
            objectName: "senseDetailsRepetitions"
            visible: sheet.model.history.length > 0
            width: parent.width
            history: sheet.model.history
        }
        WordReportDisclaimer {
            objectName: "senseDetailsDisclaimer"
            width: parent.width
            canReport: sheet.model.canReport
            onReportRequested: sheet.model.openReport()
        }
    }
    AppEmptyState {
        id: failed
        objectName: "senseDetailsError"
        visible: sheet.model && sheet.model.state === "failed"
        anchors.centerIn: parent
        width: parent.width - 64
        title: I18n.t("explore.senseDetails.error.title")
        subtitle: I18n.t("explore.senseDetails.error.subtitle")
        ownRefresh: true
        onRefreshRequested: sheet.model.refresh()
    }
}
