import QtQuick
import Tavirol

// The profile tab's log-out button: outlined, full width, 56 high; it asks first.
WithLoader {
    id: wrapper
    objectName: "settingsLogOutButton"
    loading: account.loading
    implicitHeight: 56

    AccountActionsViewModel { id: account }

    AppButton {
        objectName: "logOutButton"
        width: wrapper.width
        height: 56
        kind: "outlined"
        presets: ["minimumSize:56", "maximumSize:56"]
        text: I18n.t("profile_pages.profile.logout")
        onClicked: account.askLogOut()
    }
}
