pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The sheet that explains streak freezes: how many are held, how to get more, and a
// purchase for treats.
Item {
    id: sheet
    objectName: "streakFreezeInfoSheet"
    property int sheetKey: 0
    implicitWidth: 390
    implicitHeight: content.implicitHeight + 24

    StreakFreezeInfoModel { id: info }

    Rectangle {
        width: parent.width
        height: 220
        gradient: Gradient {
            GradientStop { position: 0; color: "#E4F4FD" }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    StreakSnowfall {
        width: parent.width
        height: 260
        fallHeight: 260
        shape: "dot"
        flakes: [{ delay: 0, left: 40, seconds: 6, size: 6 }, { delay: 1.2, left: 110, seconds: 7, size: 4 },
                 { delay: 2.1, left: 290, seconds: 6, size: 6 }, { delay: 0.5, left: 350, seconds: 7, size: 4 }]
    }

    Column {
        id: content
        x: 24
        width: parent.width - 48
        spacing: 12

        Item {
            width: parent.width
            height: 168
            ImageAsset {
                id: picture
                anchors.centerIn: parent
                width: 150
                height: 150
                source: Assets.image("streakFreeze")
                Accessible.name: I18n.t("streak_freeze.title")
                property real bob
                Component.onCompleted: if (Motion.reduced) bob = 0.5
                readonly property real eased: bob < 0.5 ? 2 * bob * bob : 1 - Math.pow(-2 * bob + 2, 2) / 2
                transform: [
                    Translate { y: (2 * picture.eased - 1) * 6 },
                    Rotation { origin.x: 75; origin.y: 75; angle: (2 * picture.eased - 1) * 3 }
                ]
                SequentialAnimation on bob {
                    running: !Motion.reduced
                    loops: Animation.Infinite
                    NumberAnimation { from: 0; to: 1; duration: 2000 }
                    NumberAnimation { from: 1; to: 0; duration: 2000 }
                }
            }
            StreakSparkle { x: 72; y: 12; size: 18 }
            StreakSparkle { x: parent.width - 70 - 14; y: parent.height - 18 - 14; size: 14 }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.t("streak_freeze.title")
            font.family: Theme.texts.displayLarge.font.family
            font.pixelSize: 40
            color: "#161613"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.t("streak_freeze.info.body")
            font.family: Theme.texts.bodyMedium.font.family
            font.pixelSize: 15
            color: "#6E6A58"
        }
        // the freezes ready to use
        Rectangle {
            objectName: "readyRow"
            width: parent.width
            height: 64
            radius: 18
            color: "#E4F4FD"
            Accessible.name: I18n.t("streak_freeze.info.ready") + ": " + info.held + " / " + info.maxHeld
            Row {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("streak_freeze.info.ready")
                    font.family: Theme.texts.bodyMedium.font.family
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: "#161613"
                }
                Repeater {
                    model: info.maxHeld
                    delegate: Item {
                        id: slot
                        required property int index
                        width: 34
                        height: 34
                        anchors.verticalCenter: parent.verticalCenter
                        ImageAsset {
                            anchors.fill: parent
                            visible: slot.index < info.held
                            source: Assets.image("streakFreeze")
                        }
                        Canvas {
                            objectName: "emptySlot"
                            anchors.centerIn: parent
                            width: 32
                            height: 32
                            visible: slot.index >= info.held
                            onPaint: {
                                const ctx = getContext("2d")
                                ctx.reset()
                                ctx.strokeStyle = "#9FCBE3"
                                ctx.lineWidth = 2
                                // dashes of 5 with gaps of 4 along the square's outline (corner radius 9)
                                const r = 9, lo = 1, hi = 31
                                const pts = []
                                for (let i = 0; i <= 64; ++i) {
                                    const t = i / 64 * 4
                                    const side = Math.min(3, Math.floor(t)), f = t - side
                                    const a = (side + f) * Math.PI / 2 - Math.PI
                                    const cx = side === 0 || side === 3 ? lo + r : hi - r
                                    const cy = side < 2 ? lo + r : hi - r
                                    pts.push([cx + r * Math.cos(a), cy + r * Math.sin(a)])
                                }
                                pts.push(pts[0])
                                let run = 0
                                for (let i = 1; i < pts.length; ++i) {
                                    const dx = pts[i][0] - pts[i - 1][0], dy = pts[i][1] - pts[i - 1][1]
                                    const steps = Math.max(1, Math.ceil(Math.sqrt(dx * dx + dy * dy)))
                                    for (let k = 0; k < steps; ++k) {
                                        if (run % 9 < 5) {
                                            ctx.beginPath()
                                            ctx.moveTo(pts[i - 1][0] + dx * k / steps, pts[i - 1][1] + dy * k / steps)
                                            ctx.lineTo(pts[i - 1][0] + dx * (k + 1) / steps, pts[i - 1][1] + dy * (k + 1) / steps)
                                            ctx.stroke()
                                        }
                                        run += Math.sqrt(dx * dx + dy * dy) / steps
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Text {
                objectName: "readyCount"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                text: info.held + " / " + info.maxHeld
                font.family: Theme.texts.bodyMedium.font.family
                font.pixelSize: 16
                font.weight: Font.Bold
                color: "#2B7DB0"
            }
        }
        Text {
            text: I18n.t("streak_freeze.info.how_to_get")
            font.family: Theme.texts.titleSmall.font.family
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: "#161613"
        }
        StreakFreezeWayRow {
            width: parent.width
            discColor: "#FF8A2A"
            title: I18n.t("streak_freeze.info.free_title")
            body: I18n.t("streak_freeze.info.free_body")
            PawPrint { anchors.fill: parent; color: "white" }
        }
        StreakFreezeWayRow {
            objectName: "buyRow"
            width: parent.width
            discColor: "white"
            ringColor: "#F5C842"
            title: I18n.t("streak_freeze.info.swap_title")
            body: I18n.t(info.full ? "streak_freeze.info.full" : "streak_freeze.info.swap_body")
            TintedIcon { anchors.fill: parent; source: Assets.icon("treatStarPlain"); color: "#F5C842" }
            // the buy button: dimmed when it cannot be pressed and nothing runs
            trailing: Rectangle {
                id: buyButton
                objectName: "buyButton"
                width: buyLabel.implicitWidth + 28
                height: 36
                radius: 18
                color: "#2F54E2"
                opacity: !info.buyEnabled && !info.busy ? 0.4 : 1
                Text {
                    id: buyLabel
                    anchors.centerIn: parent
                    visible: !info.busy
                    text: I18n.plural("streak_freeze.info.buy", info.price, [info.priceText])
                    font.family: Theme.texts.labelLarge.font.family
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: "white"
                }
                Loading { anchors.centerIn: parent; visible: info.busy; size: 18 }
                TapHandler { enabled: info.buyEnabled; onTapped: info.buy() }
            }
        }
        Item { width: 1; height: 4 }
        AppButton {
            objectName: "gotItButton"
            width: parent.width
            presets: ["filledPrimary", "minimumSize:64"]
            text: I18n.t("streak_freeze.info.got_it")
            onClicked: AppNavigation.closeSheet(sheet.sheetKey)
        }
    }
}
