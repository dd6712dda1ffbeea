import QtQuick
import Tavirol

// One line under the add-term field about how a dictation or a photo ended: the flag of
// the locale when there is one, the message in a dimmed colour, and a small button when
// an action label is given.
Item {
    id: notice
    objectName: "termAdditionVoiceNotice"
    property string locale
    property string message
    property string actionLabel
    signal actionTriggered()

    implicitWidth: parent ? parent.width : 320
    implicitHeight: Math.max(line.implicitHeight, action.visible ? action.implicitHeight : 0)

    Row {
        id: line
        anchors.left: parent.left
        anchors.right: action.visible ? action.left : parent.right
        anchors.rightMargin: action.visible ? 12 : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        CountryFlagIcon {
            id: flag
            visible: notice.locale !== ""
            locale: notice.locale
            size: 20
            radius: 4
            borderWidth: 0.5
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "termAdditionNoticeMessage"
            width: line.width - (flag.visible ? flag.width + line.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: notice.message
            color: Theme.colors.onSurfaceVariant
            font: Theme.texts.bodyMedium.font
            wrapMode: Text.Wrap
        }
    }

    TextMetrics {
        id: labelMetrics
        font: action.font
        text: notice.actionLabel
    }

    AppButton {
        id: action
        objectName: "termAdditionNoticeAction"
        presets: ["small", "filledPrimary"]
        visible: notice.actionLabel !== ""
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: Math.min(Math.ceil(labelMetrics.advanceWidth) + 2 * style.paddingHorizontal + 2, notice.width / 2)
        text: notice.actionLabel
        onClicked: notice.actionTriggered()
    }
}
