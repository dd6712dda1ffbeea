pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The home-screen widget offer. The introduction shows a phone home screen with the widget
// cycling through example words of the chosen languages; "add" asks the system to place the
// widget and, when it cannot, the same page turns into the step-by-step add-widget guide.
// Back on the guide steps back through it; from its first step the introduction returns.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingHomeWidgetScreen"
    readonly property OnboardingHomeWidgetModel pageModel: OnboardingHomeWidgetModel { guide: guideController }
    readonly property bool guideOpen: page.pageModel.guideOpen
    contentType: "primary"
    showBackButton: true
    title: page.guideOpen ? I18n.t(guideController.titleKey) : I18n.t("onboarding.homeWidget.title")
    submitAction: page.pageModel
    submitText: page.guideOpen
                ? guideController.capitalised(I18n.t(guideController.buttonKey === "" ? "common.actions.continue" : guideController.buttonKey))
                : I18n.t("onboarding.homeWidget.add")
    secondaryText: page.guideOpen
                   ? (guideController.secondaryKey === "" ? "" : I18n.t(guideController.secondaryKey))
                   : I18n.t("onboarding.homeWidget.later")
    // "Later" is drawn disabled while it moves on.
    secondaryEnabled: page.guideOpen || !page.pageModel.leaving
    // The secondary button replays the guide's video, or leaves the widget for later (the
    // model ignores a second tap while it moves on). Back steps through the guide while it
    // is open; on the introduction the frame goes back as usual.
    Component.onCompleted: page.onSecondaryPressed = () => {
        if (page.guideOpen)
            guideController.again()
        else
            page.pageModel.later()
    }
    onGuideOpenChanged: page.onBackPressed = page.guideOpen ? (() => page.pageModel.guideBack()) : undefined

    HomeWidgetGuideController {
        id: guideController
        source: "onboarding"
        active: false
    }
    HomeWidgetPreview {
        id: preview
        items: page.pageModel.examples
    }

    // the introduction
    Flickable {
        id: intro
        objectName: "homeWidgetIntro"
        visible: !page.guideOpen
        anchors.fill: parent
        contentHeight: Math.max(height, introColumn.implicitHeight)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: introColumn
            width: intro.width
            spacing: 16
            Text {
                id: subtitle
                objectName: "homeWidgetSubtitle"
                x: 32
                width: parent.width - 64
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: I18n.t("onboarding.homeWidget.subtitle")
                font: Theme.texts.bodyLarge.font
                color: page.foreground
            }
            Item {
                width: parent.width
                height: Math.max(phone.height, intro.height - subtitle.height - introColumn.spacing)
                // a phone home screen: two rows of app icons around the widget
                Rectangle {
                    id: phone
                    objectName: "homeWidgetPhone"
                    Accessible.ignored: true
                    readonly property real maxHeight: page.pageModel.compact ? 220 : 300
                    readonly property real natural: phoneColumn.implicitHeight + 32
                    readonly property real fit: Math.min(1, maxHeight / natural)
                    anchors.centerIn: parent
                    width: Math.min(320, parent.width - 48)
                    height: natural
                    scale: fit
                    radius: 28
                    color: Theme.withOpacity(page.foreground, 0.1)
                    Column {
                        id: phoneColumn
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                        spacing: 16
                        Row {
                            width: parent.width
                            spacing: (width - 4 * 44) / 3
                            Repeater {
                                model: 4
                                delegate: Rectangle { width: 44; height: 44; radius: 12; color: Theme.withOpacity(page.foreground, 0.18) }
                            }
                        }
                        HomeWidgetPreviewCard {
                            objectName: "homeWidgetExample"
                            width: parent.width
                            item: preview.current
                        }
                        Row {
                            width: parent.width
                            spacing: (width - 4 * 44) / 3
                            Repeater {
                                model: 4
                                delegate: Rectangle { width: 44; height: 44; radius: 12; color: Theme.withOpacity(page.foreground, 0.18) }
                            }
                        }
                    }
                }
            }
        }
    }

    // the guide
    HomeWidgetGuideBody {
        objectName: "homeWidgetGuide"
        visible: page.guideOpen
        anchors.fill: parent
        controller: guideController
        ink: page.foreground
    }
}
