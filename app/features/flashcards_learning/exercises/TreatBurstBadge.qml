import QtQuick
import Tavirol

// One "+N" badge: a pill with the treat star and the amount. It pops from 30 % over the first
// fifth of 1500 ms, holds, then rises 90 while shrinking and fading; `done` at the end.
Item {
    id: badge
    objectName: "treatBurstBadge"
    property int amount: 0
    property real t: 0
    signal done()

    readonly property real pop: badge.easeOutBack(Math.min(1, badge.t / 0.2))
    readonly property real rise: Math.pow(Math.max(0, Math.min(1, (badge.t - 0.6) / 0.4)), 3)

    function easeOutBack(x) {
        const c1 = 1.70158;
        const c3 = c1 + 1;
        return 1 + c3 * Math.pow(x - 1, 3) + c1 * Math.pow(x - 1, 2);
    }

    width: pill.width
    height: pill.height

    Rectangle {
        id: pill
        width: row.implicitWidth + 20
        height: row.implicitHeight + 8
        radius: 24
        color: Theme.colors.surface
        border.width: 2
        border.color: "#F5BE45"
        scale: Motion.reduced ? 1 : (0.3 + 0.7 * badge.pop) * (1 - 0.6 * badge.rise)
        opacity: Motion.reduced ? fade.value : Math.max(0, Math.min(1, 1 - badge.rise))
        transform: Translate { y: Motion.reduced ? 0 : -90 * badge.rise }
        Row {
            id: row
            x: 6
            y: 4
            spacing: 4
            StageGlyph { width: 30; height: 30; kind: StageGlyph.Sparkle; color: "#F5BE45"; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "+" + badge.amount
                font.family: Theme.texts.displaySmall.font.family
                font.pixelSize: 26
                font.weight: Font.Bold
                color: Theme.colors.primary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // A ring of stars bursts out as the badge pops.
    TreatsStarRing {
        anchors.centerIn: pill
        count: 8
        radius: 70
        starSize: 14
    }

    QtObject {
        id: fade
        property real value: 0
    }
    SequentialAnimation {
        running: Motion.reduced
        NumberAnimation { target: fade; property: "value"; from: 0; to: 1; duration: 150 }
        PauseAnimation { duration: 750 }
        NumberAnimation { target: fade; property: "value"; to: 0; duration: 200 }
        ScriptAction { script: badge.done() }
    }
    SequentialAnimation {
        running: !Motion.reduced
        NumberAnimation { target: badge; property: "t"; from: 0; to: 1; duration: 1500 }
        ScriptAction { script: badge.done() }
    }
}
