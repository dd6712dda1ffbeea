import QtQuick
import Tavirol

// The first pick: seven words from a grid of suggestions of the user's level and
// interests. The pick's progress replaces the progress bar; the grid's own button saves the
// words and moves on. With nothing to offer, the flow passes over this part once.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingPickTermsScreen"
    readonly property OnboardingPickTermsModel pageModel: OnboardingPickTermsModel { controller: picker }
    contentType: "surface"
    showBackButton: true
    showSubmitButton: false
    appBarTitle: Component {
        // The linter cannot follow ids into a Loader's unbound component (see docs/qml-lint.md).
        // qmllint disable unqualified
        DictionaryPickTermsProgress { controller: picker }
        // qmllint enable unqualified
    }

    DictionaryPickTermsController {
        id: picker
        targetCount: 7
        onboarding: true
    }

    Text {
        id: instruction
        objectName: "pickTermsInstruction"
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 48; rightMargin: 48; topMargin: 8 }
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.StyledText
        text: TermViews.inlineRich(page.pageModel.instruction)
        font: Theme.texts.bodyMedium.font
        color: page.foreground
    }
    DictionaryPickTermsGrid {
        anchors { left: parent.left; right: parent.right; top: instruction.bottom; bottom: parent.bottom; topMargin: 16; leftMargin: 16; rightMargin: 16; bottomMargin: 60 }
        controller: picker
    }
    DictionaryPickTermsSubmit {
        objectName: "onboardingPickTermsSubmit"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 24; rightMargin: 24 }
        controller: picker
        selectedCountLabel: false
        successToast: false
        status: page.pageModel.submitStatus
        action: () => page.pageModel.submit()
    }
}
