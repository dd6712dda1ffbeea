import QtQuick
import Tavirol

// The note under generated dictionary entries; with `canReport`, a button that reports a
// wrong entry (`reportRequested`).
Column {
    id: disclaimer
    objectName: "aiDisclaimer"
    property bool canReport: false
    signal reportRequested()
    spacing: 4

    Text {
        objectName: "aiDisclaimerNote"
        width: disclaimer.width > 0 ? disclaimer.width : implicitWidth
        text: I18n.t("shared.aiDisclaimer.note")
        font: Theme.texts.bodySmall.font
        lineHeight: 1.0
        color: Theme.withOpacity(Theme.colors.onSurface, 0.3)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Item {
        objectName: "aiDisclaimerReport"
        visible: disclaimer.canReport
        anchors.horizontalCenter: parent.horizontalCenter
        width: reportRow.implicitWidth + 16
        height: reportRow.implicitHeight + 8
        Row {
            id: reportRow
            anchors.centerIn: parent
            spacing: 4
            // an outlined flag, 16 × 16
            Item {
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
                Rectangle { x: 3; y: 2; width: 1.6; height: 13; color: Theme.colors.primary }
                Rectangle { x: 4.5; y: 2.5; width: 9; height: 7; color: "transparent"; border.color: Theme.colors.primary; border.width: 1.5 }
            }
            Text {
                text: I18n.t("shared.aiDisclaimer.report")
                font.family: Theme.texts.bodySmall.font.family
                font.pixelSize: Theme.texts.bodySmall.font.pixelSize
                font.weight: 600
                color: Theme.colors.primary
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: disclaimer.reportRequested()
        }
    }
}
