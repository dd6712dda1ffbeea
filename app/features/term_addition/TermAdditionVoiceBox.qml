import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// Stands in place of the add-term field while a dictation is active: the flag and the
// words heard so far (or "Listening…"), then a cancel cross, the sound-level wave and the
// round stop button.
Rectangle {
    id: box
    objectName: "termAdditionVoiceBox"
    property string locale
    property string words
    property real level
    signal cancelRequested()
    signal stopRequested()
    readonly property bool blank: box.words.trim() === ""
    readonly property string shownText: box.blank ? I18n.t("termAddition.voice.listening") : box.words

    implicitWidth: parent ? parent.width : 320
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Theme.colors.surface
    border.color: Theme.colors.primary
    border.width: 1.5

    Column {
        id: column
        x: 12
        y: 12
        width: box.width - 24
        spacing: 10

        Row {
            width: parent.width
            spacing: 10
            CountryFlagIcon {
                id: flag
                objectName: "termAdditionVoiceFlag"
                locale: box.locale
                size: 20
                radius: 4
                borderWidth: 0.5
                y: 3
            }
            Text {
                objectName: "termAdditionVoiceWords"
                width: parent.width - flag.width - parent.spacing
                text: box.shownText
                font.family: Theme.texts.titleLarge.font.family
                font.pixelSize: Theme.texts.titleLarge.font.pixelSize
                font.italic: true
                color: box.blank ? Theme.colors.onSurfaceVariant : Theme.colors.onSurface
                opacity: box.blank ? 0.7 : 1
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: box.shownText
                Accessible.description: box.shownText
            }
        }

        Item {
            width: parent.width
            height: 44

            Item {
                id: cancel
                objectName: "termAdditionVoiceCancel"
                width: 40
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Button
                Accessible.name: I18n.t("common.actions.cancel")
                ToolTip.visible: cancelArea.containsMouse
                ToolTip.text: I18n.t("common.actions.cancel")
                Image {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    sourceSize { width: 24; height: 24 }
                    source: Assets.icon("cross24")
                }
                MouseArea {
                    id: cancelArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: box.cancelRequested()
                }
            }

            TermAdditionVoiceWave {
                objectName: "termAdditionVoiceWave"
                anchors.left: cancel.right
                anchors.right: stop.left
                anchors.leftMargin: 8
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                height: 32
                level: box.level
                running: box.visible && !Motion.reduced
                accentColor: Theme.colors.primary
                quietColor: Theme.colors.outlineVariant
                Accessible.ignored: true
            }

            Rectangle {
                id: stop
                objectName: "termAdditionVoiceStop"
                width: 44
                height: 44
                radius: 22
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                color: stopArea.pressed ? Qt.darker(Theme.colors.primary, 1.1) : Theme.colors.primary
                Accessible.role: Accessible.Button
                Accessible.name: I18n.t("termAddition.voice.stop")
                ToolTip.visible: stopArea.containsMouse
                ToolTip.text: I18n.t("termAddition.voice.stop")
                Rectangle {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    radius: 3
                    color: Theme.colors.onPrimary
                }
                MouseArea {
                    id: stopArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: box.stopRequested()
                }
            }
        }
    }
}
