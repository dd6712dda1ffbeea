import QtQuick
import Tavirol

// A short loading page: once it is on screen it starts a new onboarding or resumes the
// stored one, and is replaced by that page.
Rectangle {
    id: page
    objectName: "onboardingRestoreSessionScreen"
    readonly property OnboardingRestoreSessionModel pageModel: OnboardingRestoreSessionModel {}
    color: Theme.colors.surface

    VisibleCheckWidget {
        objectName: "onboarding_restore_session_screen"
        anchors.fill: parent
        threshold: 5
        onVisibleReported: fraction => page.pageModel.visibleFractionChanged(fraction)
        Loading {
            anchors.fill: parent
            size: 200
        }
    }
}
