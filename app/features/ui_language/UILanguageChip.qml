import QtQuick
import Tavirol

// The interface-language chip: the current language's flag and name with a down arrow.
// Tapping opens the interface-language screen.
Rectangle {
    id: chip
    objectName: "uiLanguageChip"
    implicitWidth: content.implicitWidth + 10 + 8
    implicitHeight: content.implicitHeight + 16
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: tap.pressed ? Qt.darker(Theme.colors.onPrimary, 1.05) : Theme.colors.onPrimary

    Row {
        id: content
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        CountryFlagIcon {
            objectName: "uiLanguageChipFlag"
            anchors.verticalCenter: parent.verticalCenter
            locale: UiLanguageViews.currentTag
            size: 20
            radius: 4
            borderColor: "transparent"
        }
        Text {
            objectName: "uiLanguageChipName"
            anchors.verticalCenter: parent.verticalCenter
            text: UiLanguageViews.currentName
            font.family: Theme.texts.labelLarge.font.family
            font.pixelSize: Theme.texts.labelLarge.font.pixelSize
            font.weight: Font.DemiBold
            color: Theme.colors.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "\u25BE"
            font.pixelSize: 18
            color: Theme.colors.primary
        }
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        onClicked: UiLanguageViews.openSelection()
    }
}
