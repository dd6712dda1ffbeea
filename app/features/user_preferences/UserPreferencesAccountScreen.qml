import QtQuick
import Tavirol

// The account page: linking (anonymous accounts), the password change (password accounts)
// and the deletion, in one section.
WithLoader {
    id: screen
    objectName: "userPreferencesAccountScreen"
    loading: account.loading

    AccountActionsViewModel { id: account }

    UserPreferencesPage {
        width: screen.width
        height: screen.height
        title: I18n.t("userPreferences.menu.account")
        SettingsBox {
            UserPreferencesTile {
                objectName: "accountLinkTile"
                visible: account.showLinkTile
                title: I18n.t("profile_pages.profile.linkAccount")
                action: "arrow"
                divider: true
                onTapped: account.openLinkAccount()
            }
            UserPreferencesTile {
                objectName: "accountPasswordTile"
                visible: account.showPasswordTile
                title: I18n.t("profile_pages.profile.changePassword")
                action: "arrow"
                divider: true
                onTapped: account.openChangePassword()
            }
            UserPreferencesTile {
                objectName: "accountDeleteTile"
                title: I18n.t("dataManagement.deleteAccount.label")
                action: "arrow"
                destructive: true
                onTapped: account.askDeleteAccount()
            }
        }
    }
}
