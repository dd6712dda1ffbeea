pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The page "streak-repair": the sleeping dog, the lost streak, the hours left, the payment
// with treats, the repair by lessons, and starting anew.
Rectangle {
    id: page
    objectName: "streakRepairPage"
    property int pageKey: 0
    property var gapDays: []
    property int lostStreakLength: 0
    property date deadline
    property int lessons: 0
    color: Theme.pageBackground

    StreakRepairPageModel {
        id: repair
        pageKey: page.pageKey
        gapDays: page.gapDays
        lostStreakLength: page.lostStreakLength
        lessons: page.lessons
        deadline: page.deadline
    }

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24; bottomMargin: 16 }
        spacing: 12
        Text {
            objectName: "repairTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.plural("streak_freeze.repair.title", page.lostStreakLength, [String(page.lostStreakLength)])
            font.family: Theme.texts.displayLarge.font.family
            font.pixelSize: 44
            color: "#161613"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.t("streak_freeze.repair.body")
            font.family: Theme.texts.bodyMedium.font.family
            font.pixelSize: 15
            color: "#6E6A58"
        }
        Rectangle {
            width: parent.width
            height: card.implicitHeight + 32
            radius: 22
            color: "white"
            SoftShadow { anchors.fill: parent; radius: 22; z: -1 }
            Column {
                id: card
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                Item {
                    width: parent.width
                    height: 24
                    Text {
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        text: I18n.t("streak_freeze.repair.card_title")
                        font.family: Theme.texts.bodyMedium.font.family
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: "#161613"
                    }
                    Text {
                        objectName: "hoursLeft"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: "⏱ " + I18n.tArgs("streak_freeze.repair.hours_left", [String(repair.hoursLeft)])
                        font.family: Theme.texts.bodyMedium.font.family
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: "#E9604A"
                    }
                }
                Rectangle {
                    id: payButton
                    objectName: "payButton"
                    readonly property bool active: repair.canPay && !repair.busy
                    width: parent.width
                    height: 54
                    radius: 16
                    color: active || repair.busy ? "#2F54E2" : "#662F54E2"
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        visible: !repair.busy
                        TintedIcon { width: 22; height: 22; source: Assets.icon("treatStarPlain"); color: "white" }
                        Text {
                            objectName: "payLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: I18n.plural("streak_freeze.repair.pay", repair.price, [repair.priceText])
                            font.family: Theme.texts.labelLarge.font.family
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }
                    Loading { anchors.centerIn: parent; visible: repair.busy; size: 22 }
                    TapHandler { enabled: payButton.active; onTapped: repair.pay() }
                }
                BoldFilledText {
                    objectName: "orLessons"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    templateText: I18n.tArgs("streak_freeze.repair.or_lessons", ["{}"])
                    value: I18n.plural("streak_freeze.repair.lessons", page.lessons, [String(page.lessons)])
                    color: "#6E6A58"
                }
            }
        }
        AppButton {
            objectName: "startNewButton"
            width: parent.width
            kind: "text"
            text: I18n.t("streak_freeze.repair.start_new")
            onClicked: repair.startNew()
        }
    }

    // the sleeping dog, breathing, with letters "z" floating up
    Item {
        id: dogBox
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: content.top; margins: 24 }
        Accessible.ignored: true
        readonly property real w: Math.min(width, 300)
        property real v
        readonly property real breath: 1 - Math.abs(2 * v - 1)
        NumberAnimation on v { running: !Motion.reduced; from: 0; to: 1; duration: 3000; loops: Animation.Infinite }
        Item {
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
            width: dogBox.w
            height: Math.min(dogBox.height, dogBox.w * 401 / 840 + 90)
            Rectangle {
                x: parent.width * 0.05
                anchors.bottom: parent.bottom
                width: parent.width * 0.9
                height: 16
                radius: 8
                color: "#14161613"
            }
            ImageAsset {
                id: sleepy
                objectName: "sleepingDog"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 6 }
                height: parent.width * 401 / 840
                source: Assets.image("mascotSleepy")
                transform: Scale {
                    origin.x: sleepy.width / 2
                    origin.y: sleepy.height
                    xScale: 1 + 0.01 * dogBox.breath
                    yScale: 1 + 0.03 * dogBox.breath
                }
            }
            Repeater {
                model: Motion.reduced ? 0 : 3
                delegate: Text {
                    id: z
                    required property int index
                    readonly property real p: (dogBox.v + z.index / 3) % 1
                    x: 0.75 * dogBox.w + 12 * z.index - 8 + 26 * p
                    y: 72 - 8 * z.index - 70 * p
                    scale: 0.6 + 0.6 * p
                    opacity: p < 0.2 ? p / 0.2 : 1 - (p - 0.2) / 0.8
                    text: "z"
                    font.family: Theme.texts.displayLarge.font.family
                    font.pixelSize: [26, 20, 16][z.index]
                    color: "#8C9BD9"
                }
            }
        }
    }
}
