import QtQuick
import Tavirol

// The small "more" button of a word card's footer.
Item {
    id: button
    objectName: "wordCardMoreButton"
    signal pressed()
    implicitWidth: row.implicitWidth + 16
    implicitHeight: 32

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t("components.termTile.more")
            font: Theme.texts.labelMedium.font
            color: Theme.colors.onSurfaceVariant
        }
        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            rotation: -45
            source: Assets.icon("arrowRight16")
            color: Theme.colors.onSurfaceVariant
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.pressed()
    }
}
