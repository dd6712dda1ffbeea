import QtQuick
import Tavirol

// The e-mail sign-up inside onboarding: every change of the name is stored in the
// onboarding answers; a valid form creates the account (linked to the anonymous one).
AccountEmailForm {
    id: screen
    objectName: "signUpScreen"
    model: signUp
    initialName: signUp.initialName
    onNameEdited: name => signUp.nameEdited(name)
    onSubmitted: (name, email, password) => signUp.signUpWithEmail(name, email, password)

    SignUpViewModel { id: signUp }
}
