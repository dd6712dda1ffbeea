import QtQuick
import Tavirol

// The list selector (the shown list's name, which opens the selector sheet) and the order
// label (a tap moves to the next order).
Item {
    id: panel
    objectName: "audioWordsSortPanel"
    required property CreateRecordingViewModel picker
    implicitHeight: 40

    Item {
        id: selector
        objectName: "audioListWordSelector"
        anchors { left: parent.left; right: order.left; rightMargin: 12; top: parent.top; bottom: parent.bottom }
        visible: panel.picker.listLoaded
        Image {
            id: expand
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            sourceSize.width: 24
            sourceSize.height: 24
            source: Assets.icon("expand24")
        }
        Text {
            objectName: "audioListWordSelectorName"
            anchors { left: expand.right; leftMargin: 6; right: parent.right; verticalCenter: parent.verticalCenter }
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: panel.picker.listName
            font.family: Theme.texts.titleLarge.font.family
            font.weight: Font.Bold
            font.pixelSize: 20
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            elide: Text.ElideRight
            color: Theme.colors.onSurface
        }
        MouseArea {
            anchors.fill: parent
            onClicked: AppNavigation.openSheet(Qt.resolvedUrl("ListCreateSelectorModal.qml"), {picker: panel.picker},
                                               "wordListsSelection", "flexible", {padding: 16, bottomPadding: 40})
        }
    }
    Row {
        id: order
        objectName: "audioWordsSortButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        width: Math.min(implicitWidth, panel.width * 0.55)
        Text {
            objectName: "audioWordsSortLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, panel.width * 0.55 - 22)
            elide: Text.ElideRight
            text: panel.picker.sortLabel
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.primary
        }
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            sourceSize.width: 16
            sourceSize.height: 16
            source: Assets.icon("sort16")
        }
        MouseArea {
            width: order.width
            height: order.height
            onClicked: panel.picker.toggleSort()
        }
    }
}
