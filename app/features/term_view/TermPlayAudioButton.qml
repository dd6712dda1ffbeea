pragma ComponentBehavior: Bound
import QtQuick
import Qt.labs.lottieqt
import Tavirol

// Plays the pronunciation of a text: a ring while loading, a full red ring after a failure,
// the turtle badge while playing slowly, and once per installation a tip that a second tap
// plays slower. The button is `size` square.
Item {
    id: button
    objectName: "termPlayAudioButton"
    required property string text
    required property string locale
    property real size: 40
    // "tertiary" or "transparent"
    property string colorStyle: "tertiary"
    width: size
    height: size

    // The tip's anchor reads where the button is at the moment the tip shows.
    SlowReplayTipAnchor {
        id: tipAnchor
        onAboutToShow: {
            tipAnchor.laidOut = button.visible && button.width > 0 && button.Window.window !== null;
            tipAnchor.centre = button.mapToItem(null, button.width / 2, button.height / 2);
            tipAnchor.screen = button.Window.window ? Qt.size(button.Window.width, button.Window.height) : Qt.size(0, 0);
        }
    }

    TermPlayAudioButtonModel {
        id: audio
        text: button.text
        locale: button.locale
        anchor: tipAnchor
    }

    // The icon's phase: at rest its last frame (1.0), looping while the pronunciation plays.
    property real phase: audio.restValue
    NumberAnimation on phase {
        running: audio.running
        from: 0
        to: 1
        duration: audio.cycleMs
        loops: Animation.Infinite
        onRunningChanged: if (!running) button.phase = audio.restValue
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.colorStyle === "tertiary" ? Theme.colors.tertiary : "transparent"
        opacity: audio.enabled || audio.loading ? 1 : 0.9
    }

    // The drawn animation audioPlayerButton, a speaker whose waves light up in turn: its frame
    // follows the phase, so it plays while the pronunciation plays and rests on its last frame.
    // Drawn 1.25 times the size wide and 1.31 times high, centred on the button, clipped to it.
    Item {
        anchors.fill: parent
        clip: true
        LottieAnimation {
            id: speaker
            objectName: "termPlayAudioAnimation"
            readonly property url drawing: Assets.lottie("audioPlayerButton")
            readonly property size frame: MilestoneOverlayGeometry.animationSize(speaker.drawing)
            // The frame the phase asks for.
            readonly property int shownFrame: Math.round(speaker.startFrame + button.phase * (speaker.endFrame - speaker.startFrame))
            anchors.centerIn: parent
            width: speaker.frame.width
            height: speaker.frame.height
            // The file itself: it loads at once, so the item never goes while its drawing still
            // loads (Qt 6.4's player crashes then).
            source: speaker.drawing
            autoPlay: false
            transform: Scale {
                origin.x: speaker.width / 2
                origin.y: speaker.height / 2
                xScale: button.size * 1.25 / Math.max(1, speaker.width)
                yScale: button.size * 1.31 / Math.max(1, speaker.height)
            }
            function show() {
                if (speaker.status === LottieAnimation.Ready)
                    speaker.gotoAndStop(speaker.shownFrame);
            }
            onShownFrameChanged: speaker.show()
            onStatusChanged: speaker.show()
        }
    }

    // Loading: a thin turning ring; error: a full ring in the error colour.
    Canvas {
        id: ring
        objectName: "termPlayAudioRing"
        anchors.fill: parent
        visible: audio.loading || audio.error
        property real turn: 0
        RotationAnimation on rotation { running: audio.loading; from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
        onVisibleChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.lineWidth = 1;
            ctx.strokeStyle = audio.error ? Theme.colors.error : Theme.colors.outlineVariant;
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, width / 2 - 1, 0, 2 * Math.PI);
            ctx.stroke();
            if (audio.loading) {
                ctx.strokeStyle = Theme.colors.primary;
                ctx.beginPath();
                ctx.arc(width / 2, height / 2, width / 2 - 1, 0, Math.PI / 2);
                ctx.stroke();
            }
        }
        Connections {
            target: audio
            function onChanged() { ring.requestPaint(); }
        }
    }

    TapHandler { enabled: audio.enabled; onTapped: audio.tap() }

    // The slow badge over the lower right corner.
    Rectangle {
        objectName: "termPlayAudioSlowBadge"
        visible: audio.slow
        x: button.width - width + 4
        y: button.height - height + 4
        width: 18
        height: 18
        radius: 9
        color: Theme.colors.surface
        border.color: Theme.withOpacity(Theme.colors.onSurface, 0.12)
        scale: visible ? 1 : 0.4
        Behavior on scale { NumberAnimation { duration: 180 } }
        Text {
            anchors.centerIn: parent
            text: "\u{1F422}"
            font.pixelSize: 11
        }
    }

    // The tip bubble lives in the window's content, next to the button, and follows it while
    // it shows (a list that scrolls carries the button along). It fades in over 200 ms while
    // moving 4 into place (up when above the button, down below it), stays 3 s and fades out
    // over 300 ms, as the anchor takes it away.
    Rectangle {
        id: bubble
        objectName: "slowReplayTip"
        parent: button.Window.window ? button.Window.window.contentItem : button
        readonly property bool showing: tipAnchor.showing
        visible: bubble.showing
        opacity: 0
        z: 1000
        width: Math.min(240, tipText.implicitWidth + 24)
        height: tipText.implicitHeight + 16
        radius: 8
        color: Theme.colors.onSurface
        property point origin
        property real lift: 0
        function follow() {
            bubble.origin = button.mapToItem(bubble.parent, 0, 0);
        }
        onShowingChanged: {
            life.stop();
            bubble.opacity = 0;
            if (!bubble.showing)
                return;
            bubble.follow();
            bubble.lift = tipAnchor.above ? 4 : -4;
            life.start();
        }
        FrameAnimation {
            running: bubble.visible
            onTriggered: bubble.follow()
        }
        SequentialAnimation {
            id: life
            ParallelAnimation {
                NumberAnimation { target: bubble; property: "opacity"; to: 1; duration: Motion.reduced ? 0 : 200 }
                NumberAnimation { target: bubble; property: "lift"; to: 0; duration: Motion.reduced ? 0 : 200; easing.type: Easing.OutCubic }
            }
            PauseAnimation { duration: 3000 }
            NumberAnimation { target: bubble; property: "opacity"; to: 0; duration: Motion.reduced ? 0 : 300 }
        }
        x: tipAnchor.alignment < 0 ? bubble.origin.x : tipAnchor.alignment > 0 ? bubble.origin.x + button.width - bubble.width : bubble.origin.x + (button.width - bubble.width) / 2
        y: bubble.lift + (tipAnchor.above ? bubble.origin.y - bubble.height - 8 : bubble.origin.y + button.height + 8)
        Accessible.role: Accessible.AlertMessage
        Text {
            id: tipText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, 216)
            text: "\u{1F422} " + I18n.t("term_view.audio.tapAgainSlower")
            wrapMode: Text.Wrap
            font: Theme.texts.bodySmall.font
            color: Theme.colors.surface
        }
    }
}
