import QtQuick
import Tavirol

// The dialog shown after a refused permission: cancel, or open the system settings.
Column {
    id: dialog
    objectName: "goToAppSettingsDialog"
    property string subtitle
    padding: 20
    spacing: 16
    width: parent ? parent.width : 300

    Text {
        width: dialog.width - 2 * dialog.padding
        text: I18n.t("navigation.dialogs.permissionDenied.title")
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Text {
        width: dialog.width - 2 * dialog.padding
        text: I18n.t(dialog.subtitle)
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Flow {
        width: dialog.width - 2 * dialog.padding
        spacing: 8
        AppButton {
            objectName: "cancelButton"
            text: I18n.t("common.actions.cancel")
            presets: ["small", "filledTransparent"]
            onClicked: AppNavigation.pop()
        }
        AppButton {
            objectName: "settingsButton"
            text: I18n.t("pages.settings")
            presets: ["small", "filledPrimary"]
            onClicked: {
                AppNavigation.openAppSettings()
                AppNavigation.pop()
            }
        }
    }
}
