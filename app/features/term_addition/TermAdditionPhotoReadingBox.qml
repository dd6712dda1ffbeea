import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// Stands in place of the add-term field while a photo is read: its thumbnail (a plain
// square in the accent colour without one), "Reading the photo…" with a running bar under
// it, and a close button that cancels the reading.
Rectangle {
    id: box
    objectName: "termAdditionPhotoReadingBox"
    property string photoUrl
    signal cancelRequested()

    implicitWidth: parent ? parent.width : 320
    implicitHeight: 84
    radius: 12
    color: Theme.colors.surface
    border.color: Theme.colors.outlineVariant
    border.width: 1

    Rectangle {
        id: thumb
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        width: 52
        height: 52
        radius: 8
        clip: true
        color: Theme.colors.primary
        Image {
            objectName: "termAdditionPhotoThumbnail"
            anchors.fill: parent
            visible: box.photoUrl !== ""
            source: box.photoUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: false
        }
    }

    Column {
        anchors { left: thumb.right; leftMargin: 14; right: close.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 10
        Text {
            objectName: "termAdditionPhotoReadingText"
            width: parent.width
            text: I18n.t("termAddition.photo.reading")
            font.family: Theme.texts.bodyLarge.font.family
            font.pixelSize: Theme.texts.bodyLarge.font.pixelSize
            font.italic: true
            color: Theme.colors.onSurface
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            id: track
            width: parent.width
            height: 3
            radius: 1.5
            clip: true
            color: Theme.colors.surfaceContainerHighest
            Rectangle {
                id: runner
                width: track.width * 0.35
                height: track.height
                radius: 1.5
                color: Theme.colors.primary
                NumberAnimation on x {
                    from: -track.width * 0.35
                    to: track.width
                    duration: 1200
                    loops: Animation.Infinite
                    running: box.visible
                }
            }
        }
    }

    ToolButton {
        id: close
        objectName: "termAdditionPhotoReadingCancel"
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        width: 40
        height: 40
        ToolTip.text: I18n.t("common.actions.cancel")
        Accessible.name: I18n.t("common.actions.cancel")
        icon.source: Assets.icon("cross24")
        background: Item {}
        icon.width: 24
        icon.height: 24
        onClicked: box.cancelRequested()
    }
}
