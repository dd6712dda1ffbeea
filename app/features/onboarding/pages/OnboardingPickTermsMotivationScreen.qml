pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The picked words as the deck of the first lesson. Continue prepares the lesson (and stays
// when none can be made); back throws the picked words away again.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingPickTermsMotivationScreen"
    readonly property OnboardingPickTermsMotivationModel pageModel: OnboardingPickTermsMotivationModel {}
    contentType: "surface"
    showBackButton: true
    title: I18n.t("onboarding.pick_terms_motivation.title")
    subtitle: I18n.t("onboarding.pick_terms_motivation.subtitle")
    submitAction: page.pageModel
    // Leaving backwards throws the picked words away.
    Component.onCompleted: page.onBack = () => page.pageModel.back()

    Flickable {
        anchors { fill: parent; leftMargin: 32; rightMargin: 32 }
        contentHeight: terms.height + 30
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: terms
            width: parent.width
            spacing: 16
            Repeater {
                model: page.pageModel.termIds
                delegate: TermTile {
                    required property var modelData
                    objectName: "pickedTerm"
                    width: terms.width
                    termId: modelData
                    showSoundsLike: false
                    showDefinition: false
                    showExample: false
                    showProgress: false
                }
            }
        }
    }
}
