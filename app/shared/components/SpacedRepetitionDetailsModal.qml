import QtQuick
import Tavirol

// What spaced repetition is, and the switch that turns it on; once on, a close button.
Column {
    id: sheet
    objectName: "spacedRepetitionDetailsModal"
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    width: parent ? parent.width : 390
    leftPadding: 24
    rightPadding: 24
    topPadding: 24
    bottomPadding: 32
    spacing: 16

    SpacedRepetitionInfoModel { id: info }

    Text {
        width: sheet.width - 48
        text: I18n.t("modals.spacedRepetitionInfo.title")
        font: Theme.texts.displayMedium.font
        renderType: Theme.texts.displayMedium.renderType
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Text {
        width: sheet.width - 48
        text: I18n.t("modals.spacedRepetitionInfo.description")
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    SpacedRepetitionDemonstrationTile {
        width: sheet.width - 48
        height: implicitHeight
    }
    AppButton {
        objectName: "spacedRepetitionClose"
        visible: info.enabled
        width: sheet.width - 48
        text: I18n.t("modals.spacedRepetitionInfo.close")
        presets: ["filledPrimary", "minimumSize:64"]
        onClicked: AppNavigation.closeSheet(sheet.sheetKey)
    }
    Rectangle {
        visible: !info.enabled
        width: sheet.width - 48
        height: 1
        color: Theme.dividerColor
    }
    Item {
        visible: !info.enabled
        width: sheet.width - 48
        height: 56
        Text {
            anchors { left: parent.left; right: toggle.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: I18n.t("modals.spacedRepetitionInfo.activateToggle")
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppSwitch {
            id: toggle
            objectName: "spacedRepetitionSwitch"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            value: false
            onToggled: {
                AppHaptics.selectionClick();
                info.turnOn();
                Toasts.showInfoToast(I18n.t("common.toasts.spacedRepetitionEnabled"));
            }
        }
    }
}
