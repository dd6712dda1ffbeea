import QtQuick
import Tavirol

// The fallback of a failed review request: the launcher icon over "Enjoying Tavirol?",
// "Rate it on the App Store.", and "not now" (closes) or "rate it" (opens the store page
// and stays).
Column {
    id: dialog
    objectName: "storeListingDialog"
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    padding: 20
    spacing: 16
    width: parent ? parent.width : 300

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 60
        height: 60
        source: Assets.image("appLauncherIcon")
    }
    Text {
        objectName: "storeListingTitle"
        width: dialog.width - 2 * dialog.padding
        text: "Enjoying Tavirol?"
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Text {
        width: dialog.width - 2 * dialog.padding
        text: "Rate it on the App Store."
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        AppButton {
            objectName: "storeListingNotNow"
            text: I18n.t("review.not_now")
            presets: ["small", "filledTransparent"]
            onClicked: AppNavigation.closeSheet(dialog.sheetKey, false)
        }
        AppButton {
            objectName: "storeListingRateIt"
            text: I18n.t("review.rate_it")
            presets: ["small", "filledPrimary"]
            onClicked: RequestReviewActions.openStoreListing()
        }
    }
}
