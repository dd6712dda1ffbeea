pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The word map of the course behind the title and Continue. Until the course has a map of
// its own, its terms float as a plain cloud that zooms in once when the page opens. The
// page cannot be left backwards.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingUniverseMapIntroScreen"
    readonly property OnboardingUniverseMapIntroModel pageModel: OnboardingUniverseMapIntroModel {}
    contentType: "surfaceContainerHighest"
    showBackButton: false
    extendBodyBehindAppBar: true
    showSubmitButton: false

    Component.onCompleted: page.pageModel.load()

    SharedElement {
        id: map
        objectName: "onboardingWordMap"
        tag: SharedElementRegistry.streakGraphCalendarTransition
        anchors.fill: parent
        clip: true
        // the opening zoom, 3 s
        property real zoom: Motion.reduced ? 1 : 1.6
        Component.onCompleted: map.zoom = 1
        Behavior on zoom { enabled: !Motion.reduced; NumberAnimation { duration: 3000; easing.type: Easing.OutCubic } }

        Item {
            id: cloud
            anchors.fill: parent
            scale: map.zoom
            Repeater {
                model: page.pageModel.terms
                delegate: Rectangle {
                    id: bubble
                    required property string modelData
                    required property int index
                    objectName: "wordMapTerm"
                    // a golden-angle spiral around the centre, the first terms nearest
                    readonly property real angle: bubble.index * 2.39996
                    readonly property real distance: 36 + 30 * Math.sqrt(bubble.index + 1)
                    x: cloud.width / 2 + Math.cos(angle) * distance * 1.1 - width / 2
                    y: cloud.height * 0.4 + Math.sin(angle) * distance * 1.3 - height / 2
                    width: label.implicitWidth + 20
                    height: label.implicitHeight + 10
                    radius: height / 2
                    color: Theme.withOpacity(Theme.colors.primary, bubble.index < 7 ? 0.9 : 0.18)
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: bubble.modelData
                        font: Theme.texts.titleSmall.font
                        color: bubble.index < 7 ? Theme.colors.onPrimary : Theme.colors.onSurface
                    }
                }
            }
            // the course in the middle
            Rectangle {
                x: cloud.width / 2 - 14
                y: cloud.height * 0.4 - 14
                width: 28
                height: 28
                radius: 14
                color: Theme.colors.primary
                border.width: 4
                border.color: Theme.colors.surface
            }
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
