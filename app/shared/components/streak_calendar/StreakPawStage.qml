pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The streak as a scene (design 390 × 556): the big number under a flickering flame with
// confetti and sparkles, the caption, the peeking dog, and the week card of paw stamps.
// A 2.2 s intro brings the number in (rolling up from `previousStreak` when given) and
// stamps today's paw with a ring and a burst when today counts. With reduced motion
// everything shows its end state at once.
MascotStage {
    id: stage
    objectName: "streakPawStage"
    property int streak: 0
    property string label
    property int previousStreak: -1      // none below 0
    property bool firstDayOfWeekGiven: false
    property bool stampToday: false
    property var studiedDays: []
    property var frozenDays: []
    readonly property bool rolls: stage.previousStreak >= 0 && stage.previousStreak !== stage.streak
    readonly property real intro: intro.progress
    designSize: Qt.size(390, 556)
    implicitWidth: 390
    implicitHeight: 556

    function span(a, b) { return Math.max(0, Math.min(1, (stage.intro - a) / (b - a))); }
    function wave(period, offset) { return StageMath.wave(stage.clock * 48, period, offset); }

    StageIntro {
        id: intro
        duration: 2200
    }
    StreakPawStageModel {
        id: days
        firstDayOfWeekGiven: stage.firstDayOfWeekGiven
        stampToday: stage.stampToday
        studiedDays: stage.studiedDays
        frozenDays: stage.frozenDays
    }

    StreakFlame {
        x: 105
        y: -40
        width: 180
        height: 200
        transform: Scale { origin.x: 90; origin.y: 200; xScale: 0.96 + 0.08 * stage.wave(1.6, 0); yScale: xScale }
    }
    Repeater {
        model: [[24, "#FE7254", 4.0, 0.0, false], [70, "#2F54E2", 4.8, 1.4, true], [118, "#D8BF42", 4.0, 2.6, false],
                [262, "#66DE5D", 3.2, 0.8, false], [316, "#2F54E2", 4.8, 2.0, false], [360, "#FE7254", 4.0, 3.2, true]]
        delegate: StageFallingConfetti {
            required property var modelData
            clock: stage.clock
            leftPos: modelData[0]
            color: modelData[1]
            period: modelData[2]
            phase: modelData[3]
            round: modelData[4]
            width: modelData[4] ? 8 : 7
            height: modelData[4] ? 8 : 14
            fallDistance: 440
        }
    }
    Repeater {
        model: [[72, 36, 24, "#D8BF42", 0.0], [300, 24, 18, "#FF8A2A", 0.5], [60, 150, 14, "#2F54E2", 1.0], [316, 140, 16, "#D8BF42", 0.3]]
        delegate: StageSparkle {
            required property var modelData
            clock: stage.clock
            leftPos: modelData[0]
            topPos: modelData[1]
            size: modelData[2]
            color: modelData[3]
            phase: modelData[4]
        }
    }

    // the number band
    Item {
        width: 390
        height: 150
        clip: true
        Text {
            id: oldNumber
            visible: stage.rolls
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -0.7 * height * Math.pow(stage.span(0.2, 0.5), 2)
            text: String(stage.previousStreak)
            font.family: Theme.texts.displayLarge.font.family
            font.pixelSize: 150
            font.bold: true
            lineHeight: 1.0
            color: Theme.colors.onSurface
            opacity: 1 - stage.span(0.2, 0.5)
        }
        Text {
            objectName: "pawStageNumber"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: stage.rolls ? 0.7 * height * (1 - StageMath.easeOutBack(stage.span(0.2, 0.55))) : 0
            text: String(stage.streak)
            font.family: Theme.texts.displayLarge.font.family
            font.pixelSize: 150
            font.bold: true
            lineHeight: 1.0
            color: "#FF8A2A"
            opacity: stage.rolls ? stage.span(0.2, 0.5) : stage.span(0.05, 0.3)
            scale: stage.rolls ? 1 : 0.4 + 0.6 * stage.elastic(stage.span(0.05, 0.4))
        }
    }
    function elastic(t) {
        if (t <= 0 || t >= 1) return t;
        return Math.pow(2, -10 * t) * Math.sin((t * 10 - 0.75) * (2 * Math.PI / 3)) + 1;
    }
    Text {
        objectName: "pawStageLabel"
        y: 150
        width: 390
        horizontalAlignment: Text.AlignHCenter
        text: stage.label
        font.family: Theme.texts.displayLarge.font.family
        font.pixelSize: 46
        font.bold: true
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 20
        color: Theme.colors.onSurface
    }
    ImageAsset {
        x: 80
        y: 232 + Math.sin(Math.PI * Math.max(0, Math.min(1, (stage.intro - 0.5) / 0.3))) * 10
        width: 230
        height: 210
        source: Assets.image("mascotPeek")
        transformOrigin: Item.Bottom
        rotation: 360 * (-0.005 + 0.01 * stage.wave(3, 0))
        Accessible.ignored: true
    }

    // the week card
    Rectangle {
        x: 24
        y: 430
        width: 342
        height: 122
        radius: 22
        color: "white"
        SoftShadow { anchors.fill: parent; z: -1; radius: 22; color: "#14161613"; offsetY: 8; blur: 24 }
        Row {
            x: 10
            y: 14
            Repeater {
                model: days.days
                delegate: StreakPawDay {
                    required property var modelData
                    width: 46
                    dayLabel: modelData.label
                    dayOfMonth: modelData.dayOfMonth
                    state: modelData.state
                    stamp: stage.span(0.5, 0.75)
                    heroTag: SharedElementRegistry.streakGraphCalendarTransition
                }
            }
        }
    }
    // the burst over today's stamp
    Repeater {
        model: days.todayStamped ? 8 : 0
        delegate: Rectangle {
            id: bit
            required property int index
            readonly property var targets: [[-70, -60], [70, -66], [-30, -96], [34, -100], [-96, -10], [96, -18], [-50, 40], [56, 36]]
            readonly property real v: stage.span(0.6, 1.0)
            readonly property real eased: 1 - Math.pow(1 - bit.v, 3)
            visible: bit.v > 0 && bit.v < 1
            width: 8
            height: 12
            radius: 2
            color: ["#D8BF42", "#2F54E2", "#FE7254", "#66DE5D", "#FF8A2A"][bit.index % 5]
            x: (days.todayIndex + 0.5) * 46 + 34 - 4 + bit.targets[bit.index][0] * bit.eased
            y: 491 - 6 + bit.targets[bit.index][1] * bit.eased + 40 * bit.v * bit.v
            rotation: 360 * bit.v
            opacity: 1 - bit.v
        }
    }
}
