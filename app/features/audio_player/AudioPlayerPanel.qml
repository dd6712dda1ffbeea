import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The bottom panel of the player screens: the position slider, the times and the five
// buttons (replay mode, back 10 s, play/pause, ahead 10 s, speed).
Column {
    id: panel
    objectName: "audioPlayerPanel"
    property AudioPlayerViewModel player
    spacing: 4

    Slider {
        id: slider
        objectName: "audioPlayerSlider"
        width: panel.width
        height: 32
        from: 0
        to: Math.max(1, panel.player.sliderMax)
        value: panel.player.sliderValue
        leftPadding: 0
        rightPadding: 0
        onPressedChanged: {
            if (pressed)
                panel.player.dragStarted(slider.value)
            else
                panel.player.dragEnded()
        }
        onMoved: panel.player.dragMoved(slider.value)
        background: Rectangle {
            y: (slider.height - 4) / 2
            width: slider.width
            height: 4
            radius: 2
            color: Theme.colors.outlineVariant
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Theme.colors.primary
            }
        }
        handle: Rectangle {
            x: slider.visualPosition * (slider.availableWidth - width)
            y: (slider.height - height) / 2
            width: 14
            height: 14
            radius: 7
            color: Theme.colors.primary
        }
    }
    Item {
        width: panel.width
        height: 18
        Text {
            objectName: "elapsedText"
            anchors.left: parent.left
            text: panel.player.elapsedText
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            objectName: "totalText"
            anchors.right: parent.right
            text: panel.player.totalText
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
        }
    }
    Row {
        id: buttons
        width: panel.width
        height: 64
        readonly property real gap: (width - 48 - 40 - 64 - 40 - 48) / 4
        spacing: gap
        ReplayModeButton { anchors.verticalCenter: parent.verticalCenter; player: panel.player }
        AudioPlayerIconButton {
            objectName: "backwardButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "audioPlayerLeft32"
            onTapped: panel.player.backward()
        }
        Item {
            objectName: "playPauseButton"
            width: 64
            height: 64
            Rectangle {
                anchors.centerIn: parent
                width: 64
                height: 64
                radius: 32
                color: Theme.colors.primary
            }
            // pause: two bars; play: a triangle
            Row {
                anchors.centerIn: parent
                spacing: 8
                visible: panel.player.playing && !panel.player.isLoading
                Rectangle { width: 7; height: 24; radius: 2; color: Theme.colors.onPrimary }
                Rectangle { width: 7; height: 24; radius: 2; color: Theme.colors.onPrimary }
            }
            // Painted on a canvas: a filled shape stayed blank on some OpenGL drivers.
            Canvas {
                id: playTriangle
                objectName: "playTriangle"
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 3
                width: 24
                height: 26
                visible: !panel.player.playing && !panel.player.isLoading
                readonly property color fill: Theme.colors.onPrimary
                onFillChanged: playTriangle.requestPaint()
                onPaint: {
                    const ctx = playTriangle.getContext("2d");
                    ctx.reset();
                    ctx.fillStyle = playTriangle.fill;
                    ctx.beginPath();
                    ctx.moveTo(0, 0);
                    ctx.lineTo(22, 13);
                    ctx.lineTo(0, 26);
                    ctx.closePath();
                    ctx.fill();
                }
            }
            BusyIndicator {
                objectName: "playPauseLoadingRing"
                anchors.centerIn: parent
                width: 48
                height: 48
                running: panel.player.isLoading
                visible: panel.player.isLoading
                palette.dark: Theme.colors.onPrimary
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel.player.playPause()
            }
        }
        AudioPlayerIconButton {
            objectName: "forwardButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "audioPlayerRight32"
            onTapped: panel.player.forward()
        }
        PlaybackSpeedButton { anchors.verticalCenter: parent.verticalCenter; player: panel.player }
    }
}
