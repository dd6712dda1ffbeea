import QtQuick
import Tavirol

// A field showing the current option's label and a chevron pointing down; a tap opens a
// sheet of every option (ModalSelectorSheet). Choosing another option emits `chosen` with
// its index; choosing the current one only closes the sheet. Labels are translation keys.
Rectangle {
    id: selector
    objectName: "modalSelector"
    property var optionKeys: []
    property int currentIndex: -1
    property string placeholder
    property string title
    property string modalName
    property real sheetPadding: 32
    property real sheetBottomPadding: 52
    // The key of the sheet this field opened (0: none open).
    property int openKey: 0
    signal chosen(int index)

    readonly property color textColor: selector.enabled ? Theme.colors.onSurface : Theme.withOpacity(Theme.colors.onSurface, 0.38)
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 24
    radius: 8
    color: Theme.withOpacity(Theme.colors.onSurface, selector.enabled ? 0.04 : 0.02)

    function open() {
        selector.openKey = AppNavigation.openSheet(Qt.resolvedUrl("ModalSelectorSheet.qml"),
            { "title": selector.title, "optionKeys": selector.optionKeys, "currentIndex": selector.currentIndex },
            selector.modalName, "dynamic",
            { "padding": selector.sheetPadding, "bottomPadding": selector.sheetBottomPadding });
    }

    Row {
        id: row
        x: 12
        y: 12
        spacing: 8
        Text {
            objectName: "modalSelectorLabel"
            width: selector.width - 24 - 16 - 8
            text: selector.currentIndex >= 0 && selector.currentIndex < selector.optionKeys.length
                  ? I18n.t(selector.optionKeys[selector.currentIndex]) : I18n.t(selector.placeholder)
            font: Theme.texts.bodyLarge.font
            color: selector.textColor
            elide: Text.ElideRight
        }
        Image {
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            source: Assets.icon("chevronRight16")
            rotation: 90
            opacity: selector.enabled ? 1 : 0.38
        }
    }

    MouseArea {
        objectName: "modalSelectorTapArea"
        anchors.fill: parent
        enabled: selector.enabled
        onClicked: selector.open()
    }

    Connections {
        target: AppNavigation
        function onSheetClosed(key: int, result: var) {
            if (key !== selector.openKey)
                return;
            selector.openKey = 0;
            if (typeof result === "number" && result >= 0 && result !== selector.currentIndex)
                selector.chosen(result);
        }
    }
}
