import QtQuick
import Tavirol

// Linking an e-mail and password to the anonymous account; the name starts with the
// account's display name.
AccountEmailForm {
    id: screen
    objectName: "linkAccountEmailScreen"
    model: link
    initialName: link.initialName
    onSubmitted: (name, email, password) => link.linkWithEmail(name, email, password)

    LinkAccountViewModel { id: link }
}
