import QtQuick
import Tavirol

// The welcome screen: the seven story pages full screen, the start button and the way to
// sign in over their lower edge, and the interface-language chip at the top right when the
// language selection is on. The story plays once more than 95 % of it is on screen.
Item {
    id: screen
    objectName: "welcomeScreen"

    WelcomeViewModel { id: model }

    // after the first frame
    Timer { interval: 0; running: true; onTriggered: model.firstFrameDrawn() }

    VisibleCheckWidget {
        objectName: "welcome_screen_story_view"
        anchors.fill: parent
        threshold: 95
        onVisibleReported: model.storyVisible()

        StoryPlayer {
            anchors.fill: parent
            controller: model.controller
            pages: model.storyPages
            compact: model.compact
            bottomReserve: model.bottomReserve(0)
            fadeHeight: model.fadeHeight(screen.height)
            fadeOpacities: model.fadeOpacities
            keyOf: position => model.itemKey(position)
        }
    }

    Column {
        id: actions
        objectName: "welcomeActions"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: model.compact ? 12 : 24
        spacing: 0
        opacity: 0
        transform: Translate { id: lift; y: actions.height / 10 }

        AppButton {
            objectName: "welcomeStartButton"
            width: actions.width
            height: 64
            enabled: !model.busy
            presets: ["filledOnPrimary", "minimumSize:64"]
            text: I18n.t("welcome.start")
            // the label, then the next32 icon, in the button's label colour (drawn disabled with it)
            labelView: Component {
                Row {
                    id: startLabel
                    readonly property var labelStyle: Theme.buttonStyle(["filledOnPrimary", "minimumSize:64"], "filled", Theme.fontLocale)
                    readonly property color ink: startLabel.enabled ? startLabel.labelStyle.foreground : startLabel.labelStyle.disabledForeground
                    spacing: 8
                    Text {
                        objectName: "welcomeStartLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.t("welcome.start")
                        font: startLabel.labelStyle.font
                        color: startLabel.ink
                    }
                    TintedIcon {
                        objectName: "welcomeStartIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        height: 32
                        source: Assets.icon("next32")
                        color: startLabel.ink
                    }
                }
            }
            onClicked: model.start()
        }
        AppButton {
            objectName: "welcomeSignInButton"
            kind: "text"
            width: actions.width
            height: 48
            text: I18n.t("welcome_screen.button.alreadyHaveAccount")
            presets: ["foregroundColor:#FFFFFF"]
            onClicked: model.openSignIn()
        }

        SequentialAnimation {
            running: true
            PauseAnimation { duration: Motion.reduced ? 0 : 1400 }
            ParallelAnimation {
                NumberAnimation { target: actions; property: "opacity"; to: 1; duration: Motion.reduced ? 0 : 600; easing.type: Easing.InOutQuad }
                NumberAnimation { target: lift; property: "y"; to: 0; duration: Motion.reduced ? 0 : 1000; easing.type: Easing.OutQuad }
            }
        }
    }

    UILanguageChip {
        objectName: "welcomeLanguageChip"
        visible: model.showLanguageChip
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 28
    }
}
