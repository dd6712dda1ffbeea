import QtQuick
import QtQuick.Shapes
import Tavirol

// The audio tab. It follows the listening player: while nothing plays it shows the audio
// picture; while a recording plays, is paused or loads, the moving player icon under a ring
// of position over total (spinning without a value while loading) and the label
// "position/total" ("navigation.tabs.audio" while loading).
TabItem {
    id: tab
    AudioTabState { id: player }
    readonly property string playerStatus: player.status
    readonly property real progress: player.progress
    readonly property string positionLabel: player.positionLabel
    readonly property bool playing: playerStatus !== "stopped"
    readonly property bool loading: playerStatus === "loading"
    readonly property color ringColor: tab.active ? Theme.colors.primary : Theme.colors.onSurface
    label: playing && !loading ? positionLabel : I18n.t("navigation.tabs.audio")
    Item {
        anchors.fill: parent
        HighlightWrapper {
            objectName: "tabHighlight"
            visible: !tab.playing
            anchors.fill: parent
            widgets: ["audioNavigationTabButton"]
            pulseEnabled: !tab.active
            startScale: 0.9
            endScale: 1.1
            ImageAsset {
                objectName: "tabImage"
                anchors.fill: parent
                source: Assets.image(tab.active ? "audioActive32" : "audio32")
            }
        }
        PlayerIcon {
            objectName: "tabPlayerIcon"
            visible: tab.playing
            anchors.fill: parent
            playing: tab.playerStatus === "playing"
            variant: tab.active ? "primary" : "surface"
        }
        // The progress ring: 32 × 32, stroke 1; the track in the divider colour, the value
        // from the top clockwise. While loading a quarter arc spins in place of the value.
        Item {
            id: ring
            objectName: "tabProgressRing"
            visible: tab.playing
            anchors.centerIn: parent
            width: 32
            height: 32
            readonly property real value: tab.loading ? -1 : Math.max(0, Math.min(1, tab.progress))
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: Theme.dividerColor
                    strokeWidth: 1
                    fillColor: "transparent"
                    PathAngleArc { centerX: 16; centerY: 16; radiusX: 15.5; radiusY: 15.5; startAngle: 0; sweepAngle: 360 }
                }
            }
            Shape {
                objectName: "tabProgressArc"
                visible: !tab.loading
                anchors.fill: parent
                ShapePath {
                    strokeColor: tab.ringColor
                    strokeWidth: 1
                    fillColor: "transparent"
                    capStyle: ShapePath.FlatCap
                    PathAngleArc { centerX: 16; centerY: 16; radiusX: 15.5; radiusY: 15.5; startAngle: -90; sweepAngle: 360 * ring.value }
                }
            }
            Shape {
                objectName: "tabLoadingArc"
                visible: tab.loading
                anchors.fill: parent
                ShapePath {
                    strokeColor: tab.ringColor
                    strokeWidth: 1
                    fillColor: "transparent"
                    capStyle: ShapePath.FlatCap
                    PathAngleArc { centerX: 16; centerY: 16; radiusX: 15.5; radiusY: 15.5; startAngle: -90; sweepAngle: 90 }
                }
                RotationAnimation on rotation {
                    running: tab.loading && ring.visible
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                }
            }
        }
    }
}
