pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tavirol

// The milestone celebration: a glowing disc, four breathing rings, the run's count and a
// cheering line. One 1600 ms run drives opacity and scale (MilestoneOverlayGeometry); the
// lesson screen removes the overlay when the milestone is dismissed.
Item {
    id: overlay
    objectName: "milestoneOverlay"
    property int count: 0
    property real screenWidth: 390
    property real progress: Motion.reduced ? 0.5 : 0
    readonly property real side: MilestoneOverlayGeometry.overlaySize(overlay.screenWidth)
    readonly property real glow: MilestoneOverlayGeometry.glowSize(overlay.screenWidth)

    width: overlay.side
    height: overlay.side

    NumberAnimation on progress {
        running: !Motion.reduced
        from: 0
        to: 1
        duration: 1600
    }

    Item {
        id: content
        anchors.centerIn: parent
        width: overlay.glow
        height: overlay.glow
        opacity: MilestoneOverlayGeometry.opacityAt(overlay.progress)
        scale: MilestoneOverlayGeometry.scaleAt(overlay.progress)

        // The glow: a soft blue halo, then the white disc fading out to the edge.
        Rectangle {
            anchors.centerIn: parent
            width: overlay.glow + 20
            height: width
            radius: width / 2
            color: Qt.rgba(0x2F / 255, 0x54 / 255, 0xE2 / 255, 0.08)
        }
        Shape {
            objectName: "milestoneGlow"
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                fillGradient: RadialGradient {
                    centerX: overlay.glow / 2
                    centerY: overlay.glow / 2
                    centerRadius: overlay.glow / 2 * 0.98
                    focalX: overlay.glow / 2
                    focalY: overlay.glow / 2
                    GradientStop { position: 0.0; color: "white" }
                    GradientStop { position: 0.34; color: "white" }
                    GradientStop { position: 0.56; color: Qt.rgba(0xEA / 255, 0xF7 / 255, 1, 0.14) }
                    GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
                }
                PathAngleArc {
                    centerX: overlay.glow / 2
                    centerY: overlay.glow / 2
                    radiusX: overlay.glow / 2
                    radiusY: overlay.glow / 2
                    startAngle: 0
                    sweepAngle: 360
                }
            }
        }
        Repeater {
            model: [
                { "tint": "#2F54E2", "alpha": 0.98, "base": 1.65, "pulse": 0.08, "turn": 0, "dx": 0, "dy": 0 },
                { "tint": "#78C8FF", "alpha": 0.76, "base": 1.5, "pulse": 0.11, "turn": -8, "dx": -12, "dy": -12 },
                { "tint": "#EAF7FF", "alpha": 0.58, "base": 1.38, "pulse": 0.09, "turn": 6, "dx": 14, "dy": 8 },
                { "tint": "#78C8FF", "alpha": 0.4, "base": 1.92, "pulse": 0.14, "turn": 11, "dx": 0, "dy": -16 }
            ]
            delegate: LightningRing {
                required property var modelData
                required property int index
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: modelData.dx
                anchors.verticalCenterOffset: modelData.dy
                width: overlay.glow * 1.08
                height: width
                tint: modelData.tint
                opacity: modelData.alpha
                base: modelData.base
                pulse: modelData.pulse
                rotation: modelData.turn
                delay: 200 * index
            }
        }
        Column {
            anchors.centerIn: parent
            width: overlay.glow * 0.6 - 2 * 0.08 * overlay.glow
            spacing: overlay.glow * 0.03
            Text {
                objectName: "learning_milestone_overlay_counter"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 24
                text: I18n.tArgs("learning_pages.milestone.overlay.counter", [String(overlay.count)])
                font.family: Theme.texts.displayLarge.font.family
                font.pixelSize: Theme.texts.displayLarge.font.pixelSize
                font.weight: Font.Black
                lineHeight: 0.9
                color: Theme.colors.onPrimaryContainer
            }
            Text {
                objectName: "learning_milestone_overlay_subtitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 1.1
                text: I18n.t(MilestoneOverlayGeometry.subtitleKey(overlay.count))
                font: Theme.texts.titleMedium.font
                color: Qt.rgba(Theme.colors.onPrimaryContainer.r, Theme.colors.onPrimaryContainer.g,
                               Theme.colors.onPrimaryContainer.b, 0.86)
            }
        }
    }
}
