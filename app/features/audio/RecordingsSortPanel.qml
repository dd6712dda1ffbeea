import QtQuick
import Tavirol

// The title of the list and the order label; a tap on the label moves to the next order.
Item {
    id: panel
    objectName: "recordingsSortPanel"
    required property RecordingsViewModel view
    implicitHeight: 48

    Text {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: I18n.t("recordings_page.recordingsSortPanel.title")
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
    }
    Row {
        id: order
        objectName: "recordingsSortButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            sourceSize.width: 16
            sourceSize.height: 16
            source: Assets.icon("sort16")
        }
        Text {
            objectName: "recordingsSortLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: panel.view.sortLabel
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.primary
        }
    }
    MouseArea {
        anchors.fill: order
        anchors.margins: -8
        onClicked: {
            AppHaptics.lightImpact();
            panel.view.toggleSort();
        }
    }
}
