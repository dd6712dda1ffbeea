import QtQuick
import Tavirol

// The treats the lesson earned, as a stamp: it lands at 1.5 s (fades in and drops from
// 2.4 × its size), counts up from 0 at 1.95 s over 900 ms, then bumps with the landing
// sound. Turned by 0.14 radian; a tap opens the breakdown. With reduced motion the total
// shows at once, without entrance, bump or sound.
Item {
    id: sticker
    required property FlashcardsLearningResultNotifier notifier
    property bool counting: Motion.reduced
    property real shown: Motion.reduced ? sticker.notifier.treatsTotal : 0
    property real landing: Motion.reduced ? 1 : 0
    property real bump: 1
    width: body.width
    height: body.height
    Accessible.role: Accessible.Button
    Accessible.name: I18n.plural("shared.treats.amount", sticker.notifier.treatsTotal, [String(sticker.notifier.treatsTotal)])

    Timer {
        interval: 1500
        running: !Motion.reduced
        onTriggered: landIn.start()
    }
    Timer {
        interval: 1950
        running: !Motion.reduced
        onTriggered: sticker.counting = true
    }
    ParallelAnimation {
        id: landIn
        NumberAnimation { target: body; property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { target: sticker; property: "landing"; from: 0; to: 1; duration: 450; easing.type: Easing.OutBack }
    }
    NumberAnimation {
        id: countUp
        target: sticker
        property: "shown"
        from: 0
        to: sticker.notifier.treatsTotal
        duration: 900
        easing.type: Easing.OutCubic
        onFinished: {
            if (Motion.reduced || !sticker.counting) return;
            bumpAnimation.restart();
            sticker.notifier.playTreatLandSound();
            AppHaptics.lightImpact();
        }
    }
    onCountingChanged: if (sticker.counting && !Motion.reduced) countUp.restart()
    SequentialAnimation {
        id: bumpAnimation
        NumberAnimation { target: sticker; property: "bump"; from: 1; to: 1.12; duration: 128 }
        NumberAnimation { target: sticker; property: "bump"; from: 1.12; to: 1; duration: 192 }
    }

    Rectangle {
        id: body
        width: row.implicitWidth + 20
        height: row.implicitHeight + 12
        radius: 14
        color: "white"
        border.color: "#F5BE45"
        border.width: 2
        opacity: Motion.reduced ? 1 : 0
        rotation: 0.14 * 180 / Math.PI
        scale: (2.4 - 1.4 * sticker.landing) * sticker.bump
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            ImageAsset {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                source: Assets.icon("treatStarPlain")
            }
            Text {
                objectName: "treatsAmount"
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.plural("shared.treats.amount", Math.round(sticker.shown), [String(Math.round(sticker.shown))])
                font: Theme.texts.titleMedium.font
                color: Theme.colors.primary
            }
        }
    }
    // Stars burst out of the sticker as it lands.
    TreatsStarRing {
        anchors.centerIn: body
        count: 7
        radius: 56
        starSize: 12
        delay: 1800
    }
    MouseArea {
        anchors.fill: body
        onClicked: AppNavigation.openSheet(Qt.resolvedUrl("TreatsLessonBreakdown.qml"),
                                           { "lines": sticker.notifier.treatsLines, "total": sticker.notifier.treatsTotal },
                                           "treatsLessonBreakdown")
    }
}
