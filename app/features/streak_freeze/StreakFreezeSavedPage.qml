pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The page "streak-freeze-saved": the swaying dog in the snow, the week with the saved days
// frosting over, the freezes left and a continue button.
Rectangle {
    id: page
    objectName: "streakFreezeSavedPage"
    property int pageKey: 0
    property var savedDays: []
    property bool repaired: false
    gradient: Gradient {
        GradientStop { position: 0; color: "#E6F5FD" }
        GradientStop { position: 0.55; color: "#FEFCE7" }
    }

    StreakFreezeSavedPageModel {
        id: saved
        pageKey: page.pageKey
        savedDays: page.savedDays
        repaired: page.repaired
    }
    StageIntro { id: intro; duration: 1300 }

    StreakSnowfall {
        width: parent.width
        height: parent.height * 0.65
        fallHeight: parent.height * 0.65
        shape: "star"
        flakes: [{ delay: 0, left: 30, seconds: 6, size: 16 }, { delay: 1.5, left: 120, seconds: 7, size: 12 },
                 { delay: 3.0, left: 250, seconds: 6, size: 18 }, { delay: 0.8, left: 330, seconds: 6, size: 12 },
                 { delay: 4.2, left: 190, seconds: 6, size: 14 }]
    }

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24; bottomMargin: 16 }
        spacing: 12
        Text {
            objectName: "savedTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.t(saved.repaired ? "streak_freeze.saved.repaired_title" : "streak_freeze.saved.title")
            font.family: Theme.texts.displayLarge.font.family
            font.pixelSize: 44
            color: "#161613"
        }
        Text {
            objectName: "savedBody"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: saved.repaired ? I18n.t("streak_freeze.saved.repaired_body")
                                 : I18n.plural("streak_freeze.saved.body", saved.savedCount, [String(saved.savedCount)])
            font.family: Theme.texts.bodyMedium.font.family
            font.pixelSize: 15
            color: "#6E6A58"
        }
        // the week
        Rectangle {
            width: parent.width
            height: 92
            radius: 22
            color: "white"
            SoftShadow { anchors.fill: parent; radius: 22; z: -1 }
            Row {
                anchors.centerIn: parent
                Repeater {
                    model: saved.week
                    delegate: Column {
                        id: cell
                        required property var modelData
                        width: (content.width - 16) / 7
                        spacing: 8
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.modelData.label
                            font.family: Theme.texts.bodySmall.font.family
                            font.pixelSize: 13
                            font.weight: cell.modelData.kind === "frozen" || cell.modelData.kind === "today" ? Font.DemiBold : Font.Normal
                            color: cell.modelData.kind === "frozen" ? "#2B7DB0" : cell.modelData.kind === "today" ? "#161613" : "#B5AF95"
                        }
                        Item {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 38
                            height: 38
                            Rectangle {
                                anchors.fill: parent
                                radius: 19
                                visible: cell.modelData.kind === "studied"
                                color: "#FFB547"
                                PawPrint { anchors.fill: parent; anchors.margins: 8; color: "white" }
                            }
                            FrozenPaw {
                                objectName: cell.modelData.frosting ? "frostingPaw" : "frozenPaw"
                                visible: cell.modelData.kind === "frozen"
                                // the saved days frost over in the intro's last part (0.45 to 1)
                                readonly property real v: {
                                    if (!cell.modelData.frosting) return 1
                                    const t = Math.max(0, Math.min(1, (intro.progress - 0.45) / 0.55))
                                    const c1 = 1.70158, c3 = c1 + 1
                                    return 1 + c3 * Math.pow(t - 1, 3) + c1 * Math.pow(t - 1, 2)
                                }
                                opacity: Math.max(0, Math.min(1, 1.6 * v))
                                scale: 2.2 - 1.2 * v
                            }
                            Canvas {
                                anchors.fill: parent
                                visible: cell.modelData.kind === "today"
                                onPaint: {
                                    const ctx = getContext("2d")
                                    ctx.reset()
                                    ctx.strokeStyle = "#FF8A2A"
                                    ctx.lineWidth = 2
                                    const step = 2 * Math.PI / 14
                                    for (let i = 0; i < 14; ++i) {
                                        ctx.beginPath()
                                        ctx.arc(19, 19, 18, i * step, i * step + 0.6 * step, false)
                                        ctx.stroke()
                                    }
                                }
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 19
                                visible: cell.modelData.kind === "missed"
                                color: "#F4F0DE"
                            }
                            Text {
                                anchors.centerIn: parent
                                visible: cell.modelData.kind === "today" || cell.modelData.kind === "missed"
                                text: cell.modelData.day
                                font.family: Theme.texts.bodySmall.font.family
                                font.pixelSize: cell.modelData.kind === "today" ? 14 : 13
                                color: cell.modelData.kind === "today" ? "#FF8A2A" : "#B5AF95"
                            }
                        }
                    }
                }
            }
        }
        // the freezes left
        Rectangle {
            objectName: "freezesLeftChip"
            anchors.horizontalCenter: parent.horizontalCenter
            width: leftRow.implicitWidth + 24
            height: 36
            radius: 18
            color: "#E4F4FD"
            Row {
                id: leftRow
                anchors.centerIn: parent
                spacing: 6
                ImageAsset { width: 24; height: 24; source: Assets.image("streakFreeze") }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.plural("streak_freeze.saved.left", saved.freezesLeft, [String(saved.freezesLeft)])
                    font.family: Theme.texts.bodyMedium.font.family
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: "#2B7DB0"
                }
            }
        }
        AppButton {
            objectName: "savedContinue"
            width: parent.width
            presets: ["filledPrimary", "minimumSize:64"]
            text: I18n.t("streak_freeze.saved.button")
            onClicked: saved.proceed()
        }
    }

    // the swaying dog, taking the free height above the content
    Item {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: content.top; margins: 24 }
        Accessible.ignored: true
        Rectangle {
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
            width: 170; height: 14; radius: 7
            color: "#1A161613"
        }
        ImageAsset {
            id: dog
            objectName: "swayingDog"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 6 }
            width: Math.min(parent.width, 300)
            height: parent.height - 6
            source: Assets.image("mascotFreeze")
            property real sway
            Component.onCompleted: if (Motion.reduced) sway = 0.5
            readonly property real eased: sway < 0.5 ? 2 * sway * sway : 1 - Math.pow(-2 * sway + 2, 2) / 2
            transform: Rotation { origin.x: dog.width / 2; origin.y: dog.height; angle: (2 * dog.eased - 1) * 1.5 }
            SequentialAnimation on sway {
                running: !Motion.reduced
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 1; duration: 1500 }
                NumberAnimation { from: 1; to: 0; duration: 1500 }
            }
        }
    }
}
