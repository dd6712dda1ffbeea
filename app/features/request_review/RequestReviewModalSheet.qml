import QtQuick
import Tavirol

// Asks whether the user likes the application: "yes" asks the store for a review and
// closes, "no" only closes.
Column {
    id: sheet
    objectName: "requestReviewSheet"
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    width: parent ? parent.width : 390
    leftPadding: 32
    rightPadding: 32
    topPadding: 24
    bottomPadding: 52
    spacing: 16

    Text {
        width: sheet.width - 64
        text: I18n.t("request_review.title")
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Text {
        width: sheet.width - 64
        text: I18n.t("request_review.subtitle")
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    AppButton {
        objectName: "requestReviewYes"
        width: sheet.width - 64
        text: I18n.t("request_review.yes")
        presets: ["filledTertiary", "minimumSize:64"]
        onClicked: {
            RequestReviewActions.requestReviewUnchecked();
            AppNavigation.closeSheet(sheet.sheetKey, true);
        }
    }
    AppButton {
        objectName: "requestReviewNo"
        width: sheet.width - 64
        text: I18n.t("request_review.no")
        presets: ["filledTertiary", "minimumSize:64"]
        onClicked: AppNavigation.closeSheet(sheet.sheetKey, false)
    }
}
