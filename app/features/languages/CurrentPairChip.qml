import QtQuick
import Tavirol

// The pair chip of a tab's app bar: the flag of the current course's learned language.
// `tapped` is the caller's action; `openPicker` opens the course picker under the caller's
// title, as the tabs do.
Item {
    id: chip
    objectName: "currentPairChip"
    signal tapped()
    implicitWidth: 48
    implicitHeight: 48

    CurrentPairChipModel { id: model }

    function openPicker(title: string, topOffset: real) { model.openModal(title, topOffset) }

    CountryFlagIcon {
        objectName: "currentPairChipFlag"
        anchors.centerIn: parent
        locale: model.origin
        size: 40
        radius: 8
        borderColor: Theme.colors.outline
    }
    MouseArea {
        anchors.fill: parent
        onClicked: chip.tapped()
    }
}
