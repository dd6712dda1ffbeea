import QtQuick
import Tavirol

// The word map of the course behind the title and Continue; it opens with a zoom from far
// away. The page cannot be left backwards.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingUniverseMapIntroScreen"
    readonly property OnboardingUniverseMapIntroModel pageModel: OnboardingUniverseMapIntroModel {}
    contentType: "surfaceContainerHighest"
    showBackButton: false
    extendBodyBehindAppBar: true
    showSubmitButton: false

    SharedElement {
        id: map
        objectName: "onboardingWordMap"
        tag: SharedElementRegistry.streakGraphCalendarTransition
        anchors.fill: parent
        clip: true

        // the map of the course without its top fade, opening with a 3 s zoom
        WordMapView {
            objectName: "onboardingWordMap"
            anchors.fill: parent
            showTopFade: false
            introDurationMs: Motion.reduced ? 0 : 3000
            searchTopInset: 56  // below the app bar's progress
        }
    }

    // the page background rises from the bottom edge
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 300
        enabled: false
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.withOpacity(page.background, 0) }
            GradientStop { position: 1.0; color: page.background }
        }
    }

    Column {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 32; rightMargin: 32; bottomMargin: 48 }
        spacing: 32
        Text {
            objectName: "universeMapTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("onboarding.universe_map.title")
            font: Theme.texts.displayLarge.font
            renderType: Theme.texts.displayLarge.renderType
            color: page.foreground
        }
        AppButton {
            objectName: "universeMapContinue"
            width: parent.width
            height: 64
            presets: ["filledPrimary", "minimumSize:64"]
            enabled: !page.pageModel.moving
            text: I18n.tCapitalized("common.actions.continue")
            onClicked: page.pageModel.continueTapped()
        }
    }
}
