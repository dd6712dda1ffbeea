import QtQuick
import Tavirol

// The frame of every onboarding page: a transparent app bar with the back button and the
// onboarding progress bar (or `appBarTitle`), an optional title block, the page body, and
// the bottom submit area with an optional secondary text button; an optional peeking mascot.
// The body and the submit area move with the onboarding content motion; the app bar stays.
// The main button runs the submit sequence of OnboardingScreenWrapperModel, which asks the
// onboarding for the next step. See docs/onboarding.md.
Rectangle {
    id: frame
    objectName: "onboardingScreenWrapper"

    // --- what a page gives ---------------------------------------------------------------
    default property alias body: bodyHolder.data
    // "surface", "primary", "surfaceContainerHighest" or "black"
    property alias contentType: wrapperModel.contentType
    property string title
    property string subtitle
    property Component appBarTitle: null
    property alias showBackButton: wrapperModel.showBackButton
    property bool extendBodyBehindAppBar: false
    property bool showSubmitButton: true
    property string submitText
    property string secondaryText
    property var onSecondaryPressed: null   // a function
    // false: the secondary button is drawn disabled and takes no taps
    property bool secondaryEnabled: true
    property Component peekingDog: null
    // Actions as functions: onSubmit answers false to keep the page; beforeSubmit runs first.
    property alias onSubmit: wrapperModel.onSubmit
    property alias beforeSubmit: wrapperModel.beforeSubmit
    property alias onBack: wrapperModel.onBack
    property alias onBackPressed: wrapperModel.onBackPressed
    // A C++ submit (OnboardingSubmitAction) in place of onSubmit and beforeSubmit.
    property alias submitAction: wrapperModel.submitAction
    // The route whose progress the bar shows: the page's own, found when it is placed.
    property alias routeName: wrapperModel.routeName

    readonly property OnboardingScreenWrapperModel model: wrapperModel
    readonly property color background: frame.themeColor(wrapperModel.backgroundRole)
    readonly property color foreground: frame.themeColor(wrapperModel.foregroundRole)
    readonly property color accent: frame.themeColor(wrapperModel.accentRole)
    // PageStack asks these of a page's root.
    readonly property bool refusesBackSwipe: !wrapperModel.backGestureAllowed
    function backSwipePopped() { wrapperModel.poppedByGesture() }

    function themeColor(role: string): color {
        switch (role) {
        case "primary": return Theme.colors.primary
        case "onPrimary": return Theme.colors.onPrimary
        case "onSurface": return Theme.colors.onSurface
        case "surfaceContainerHighest": return Theme.colors.surfaceContainerHighest
        }
        return Theme.colors.surface
    }

    color: frame.background

    OnboardingScreenWrapperModel { id: wrapperModel }

    Component.onCompleted: {
        if (wrapperModel.routeName.length > 0) return
        for (let p = frame.parent; p; p = p.parent) {
            if (p["pageName"] !== undefined) {
                wrapperModel.routeName = p["pageName"]
                return
            }
        }
    }

    // --- the app bar (does not move with the content) -------------------------------------------
    Item {
        id: appBar
        objectName: "onboardingAppBar"
        z: 2
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        BackIconButton {
            objectName: "onboardingBackButton"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: wrapperModel.backButtonVisible
            type: wrapperModel.backButtonType
            action: () => wrapperModel.backButtonPressed()
        }
        Loader {
            objectName: "onboardingAppBarTitle"
            anchors.centerIn: parent
            width: parent.width - 2 * 56
            active: frame.appBarTitle !== null
            sourceComponent: frame.appBarTitle
        }
        SharedElement {
            objectName: "onboardingProgress"
            visible: frame.appBarTitle === null
            tag: SharedElementRegistry.onboardingAppBar
            anchors.centerIn: parent
            width: parent.width - 2 * 56
            height: 14
            ProgressBar {
                objectName: "onboardingProgressBar"
                width: parent.width
                barHeight: 12
                color: frame.foreground
                value: wrapperModel.progressValue
                max: wrapperModel.progressTotal
            }
        }
    }

    // --- the body and the submit area (move together) -----------------------------------------------
    OnboardingContentMotion {
        id: motion
        anchors.fill: parent

        Column {
            id: bodyColumn
            width: motion.width
            height: motion.height
            topPadding: frame.extendBodyBehindAppBar ? 0 : appBar.height
            spacing: 0

            Column {
                id: titleBlock
                objectName: "onboardingTitleBlock"
                visible: frame.title.length > 0 || frame.subtitle.length > 0
                width: parent.width
                spacing: 8
                leftPadding: 24
                rightPadding: 24
                bottomPadding: 16
                Text {
                    objectName: "onboardingTitle"
                    visible: frame.title.length > 0
                    width: titleBlock.width - 48
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: frame.title
                    font: Theme.texts.displayMedium.font
                    renderType: Theme.texts.displayMedium.renderType
                    color: frame.foreground
                }
                Text {
                    objectName: "onboardingSubtitle"
                    visible: frame.subtitle.length > 0
                    width: titleBlock.width - 48
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: frame.subtitle
                    font: Theme.texts.bodyMedium.font
                    color: Theme.withOpacity(frame.foreground, 0.8)
                }
            }
            Item {
                id: bodyHolder
                objectName: "onboardingBody"
                width: parent.width
                height: bodyColumn.height - bodyColumn.topPadding - (titleBlock.visible ? titleBlock.height : 0) - bottomSpacer.height
            }
            Item {
                id: bottomSpacer
                width: 1
                height: frame.showSubmitButton && submitArea.height > 24 ? submitArea.height - 24 : 0
            }
        }

        Loader {
            objectName: "onboardingPeekingDog"
            active: frame.peekingDog !== null
            sourceComponent: frame.peekingDog
            enabled: false
            anchors.right: parent.right
            anchors.rightMargin: 8
            y: motion.height - height - bottomOffset
            property real bottomOffset: frame.showSubmitButton ? Math.max(0, submitArea.height - 38) : 0
            Behavior on bottomOffset { enabled: !Motion.reduced; NumberAnimation { duration: 400; easing.type: Easing.OutBack } }
        }

        Item {
            id: submitArea
            objectName: "onboardingSubmitArea"
            visible: frame.showSubmitButton
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: submitColumn.implicitHeight + 24
            // the page background fades in over the top fifth of the area
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Theme.withOpacity(frame.background, 0) }
                    GradientStop { position: 0.2; color: frame.background }
                    GradientStop { position: 1.0; color: frame.background }
                }
            }
            MouseArea { anchors.fill: parent }  // the fade takes the taps meant for it
            Column {
                id: submitColumn
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                topPadding: 24
                bottomPadding: wrapperModel.bottomPadding
                spacing: 8
                // the secondary text button: at least 48 high, label in the accent colour
                Item {
                    objectName: "onboardingSecondaryButton"
                    visible: frame.secondaryText.length > 0
                    enabled: wrapperModel.buttonsEnabled && frame.secondaryEnabled
                    width: submitColumn.width
                    height: Math.max(48, secondaryLabel.implicitHeight + 16)
                    Text {
                        id: secondaryLabel
                        anchors.centerIn: parent
                        text: frame.secondaryText
                        font: Theme.texts.titleSmall.font
                        color: frame.accent
                        opacity: parent.enabled ? 0.85 : 0.4
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            const action = frame.onSecondaryPressed
                            if (typeof action === "function") action()
                        }
                    }
                }
                // the main button: full width, 64 high, the accent colour with the label in the
                // page background colour
                Rectangle {
                    objectName: "onboardingSubmitButton"
                    enabled: wrapperModel.buttonsEnabled
                    width: submitColumn.width
                    height: 64
                    radius: 32
                    color: enabled ? frame.accent : Theme.withOpacity(frame.accent, 0.5)
                    Text {
                        objectName: "onboardingSubmitLabel"
                        anchors.centerIn: parent
                        text: frame.submitText.length > 0 ? frame.submitText : I18n.tCapitalized("common.actions.continue")
                        font: Theme.texts.titleMedium.font
                        color: frame.background
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: wrapperModel.submit()
                    }
                }
            }
        }
    }

    // The system back action (Escape) of this page: the back rules of the model. Last, so
    // that PageStack finds it before the back button.
    Item {
        objectName: "onboardingBackGesture"
        readonly property bool isBackAction: true
        function trigger() { wrapperModel.backGesture() }
    }
}
