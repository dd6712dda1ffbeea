import QtQuick
import Tavirol

// The first-lesson guide over the card stack: in step "tap" a paw taps the card with a ripple,
// in step "swipe" it swings the card to both sides under the two swipe tags; a caption says
// what to do. It ignores touches. `cardPadding` is the stack's inset in this box.
Item {
    id: guide
    objectName: "firstLessonGuide"
    required property FirstLessonGuideModel model
    property real cardPaddingLeft: 0
    property real cardPaddingTop: 0
    property real cardPaddingRight: 0
    property real cardPaddingBottom: 0
    property real clock: 0

    readonly property bool showing: guide.model.isVisible
    readonly property bool animates: guide.showing && !Motion.reduced
    readonly property string step: guide.model.step
    readonly property real cardLeft: guide.cardPaddingLeft
    readonly property real cardWidth: guide.width - guide.cardPaddingLeft - guide.cardPaddingRight
    readonly property real cardHeight: guide.height - guide.cardPaddingTop - guide.cardPaddingBottom
    readonly property real tapX: guide.cardLeft + guide.cardWidth / 2
    readonly property real tapY: guide.cardPaddingTop + guide.cardHeight * 0.7
    readonly property real swing: guide.animates && guide.step === "swipe" ? guide.model.swipeDemoNudge(guide.clock) : 0
    readonly property real press: !guide.animates ? 0
                                : guide.step === "swipe" ? guide.model.swipeDemoPress(guide.clock) : guide.model.tapDemoPress(guide.clock)

    opacity: guide.showing && guide.step !== "done" ? 1 : 0
    visible: guide.opacity > 0
    Behavior on opacity { enabled: !Motion.reduced; NumberAnimation { duration: 250 } }

    onSwingChanged: guide.model.nudge = guide.swing
    onStepChanged: guide.restartClock()
    onAnimatesChanged: guide.restartClock()
    function restartClock() {
        demo.stop();
        guide.clock = 0;
        demo.duration = guide.step === "swipe" ? 4200 : 1800;
        if (guide.animates)
            demo.start();
        guide.model.nudge = guide.swing;
    }
    NumberAnimation { id: demo; target: guide; property: "clock"; from: 0; to: 1; loops: Animation.Infinite }
    Component.onCompleted: guide.restartClock()

    GuideSwipeTag {
        objectName: "guideForgotTag"
        visible: guide.step === "swipe"
        x: guide.cardLeft + 12
        y: guide.cardPaddingTop + 16
        text: I18n.t("learning_pages.learning.forgotSwipeTip")
        fill: "#FFDAD2"
        edge: "#FE7254"
        strength: Motion.reduced ? 1 : -guide.swing
    }
    GuideSwipeTag {
        objectName: "guideRememberTag"
        visible: guide.step === "swipe"
        x: guide.cardLeft + guide.cardWidth - 12 - width
        y: guide.cardPaddingTop + 16
        text: I18n.t("learning_pages.learning.rememberSwipeTip")
        fill: "#C1F8BD"
        edge: "#66DE5D"
        strength: Motion.reduced ? 1 : guide.swing
    }

    Rectangle {
        id: ripple
        objectName: "guideTapRipple"
        readonly property real t: Math.max(0, Math.min(1, (guide.clock - 0.3) / 0.45))
        visible: guide.step === "tap"
        x: guide.tapX - 32
        y: guide.tapY - 32
        width: 64
        height: 64
        radius: 32
        color: "transparent"
        border.width: 3
        border.color: Theme.colors.primary
        scale: 0.4 + 1.2 * ripple.t
        opacity: ripple.t === 0 ? 0 : 0.8 * (1 - ripple.t)
    }

    Item {
        id: paw
        objectName: "guidePaw"
        width: Math.min(112, guide.cardWidth * 0.38)
        height: paw.width * 34 / 15
        x: guide.tapX - paw.width * 0.52 + (guide.step === "swipe" ? 72 * guide.swing : 0)
        y: guide.tapY - paw.height * 0.04
        transform: Scale {
            origin.x: paw.width * 0.52
            origin.y: paw.height * 0.04
            xScale: 1 - 0.12 * guide.press
            yScale: 1 - 0.12 * guide.press
        }
        // A paw reaching up from below: the print on a fading arm.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: paw.width * 0.55
            width: paw.width * 0.55
            height: paw.height * 0.45
            radius: width / 2
            gradient: Gradient {
                GradientStop { position: 0; color: "#F2B37A" }
                GradientStop { position: 1; color: Qt.rgba(0xF2 / 255, 0xB3 / 255, 0x7A / 255, 0) }
            }
        }
        StageGlyph {
            x: 0
            y: 0
            width: paw.width
            height: paw.width
            kind: StageGlyph.Paw
            color: "#E8904A"
        }
    }

    Rectangle {
        objectName: "guideCaption"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 16; rightMargin: 16 }
        height: caption.implicitHeight + 28
        radius: 20
        color: Theme.colors.surface
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 8
            anchors.bottomMargin: -8
            radius: 20
            color: Qt.rgba(0, 0, 0, 0.08)
        }
        Text {
            id: caption
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            lineHeight: 1.35
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
            text: guide.model.captionMarkup(I18n.t(guide.step === "swipe" ? "learning_pages.learning.normal.tipSwipeCard"
                                                                           : "learning_pages.learning.normal.tipTapCard"),
                                            Theme.colors.primary)
        }
    }
}
