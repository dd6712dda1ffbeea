import QtQuick
import Tavirol

// Asked before an unfinished lesson is left: "continue" closes the sheet and the lesson goes
// on; "go back" closes it with "goBack", on which the lesson screen ends the lesson.
Column {
    id: sheet
    objectName: "confirmSessionEnd"
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    width: parent ? parent.width : 390
    leftPadding: 32
    rightPadding: 32
    topPadding: 24
    bottomPadding: 40
    spacing: 16

    Text {
        objectName: "confirmSessionEndTitle"
        width: sheet.width - 64
        text: I18n.t("learning_pages.learning.backButtonModal.title")
        font: Theme.texts.displayMedium.font
        renderType: Theme.texts.displayMedium.renderType
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Text {
        width: sheet.width - 64
        text: I18n.t("learning_pages.learning.backButtonModal.description")
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    AppButton {
        objectName: "continuePracticeButton"
        width: sheet.width - 64
        text: I18n.t("learning_pages.learning.backButtonModal.continuePractice")
        presets: ["filledPrimary", "minimumSize:64"]
        onClicked: AppNavigation.closeSheet(sheet.sheetKey, "continue")
    }
    AppButton {
        objectName: "goBackButton"
        width: sheet.width - 64
        text: I18n.t("learning_pages.learning.backButtonModal.goBack")
        presets: ["minimumSize:64"]
        onClicked: AppNavigation.closeSheet(sheet.sheetKey, "goBack")
    }
}
