import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The search row over a word map: a one-line field (submitting it searches) and a button
// that switches the map's language. The parent places it across the top; the row keeps
// 24 points on the left and 18 on the right, below `topInset`.
Item {
    id: bar
    objectName: "universeMapSearch"
    property alias text: field.text
    property real topInset: 0
    signal search(string text)
    signal translate()

    implicitHeight: topInset + 8 + 48

    TextField {
        id: field
        objectName: "universeMapSearchField"
        anchors { left: parent.left; right: translateButton.left; top: parent.top }
        anchors.leftMargin: 24
        anchors.rightMargin: 4
        anchors.topMargin: bar.topInset + 8
        height: 48
        leftPadding: 16
        rightPadding: 16
        verticalAlignment: TextInput.AlignVCenter
        inputMethodHints: Qt.ImhNoPredictiveText
        font: Theme.texts.bodyLarge.font
        color: Theme.colors.onSurface
        placeholderText: I18n.t("universe_map.searchField.hint")
        placeholderTextColor: Theme.colors.onSurfaceVariant
        onAccepted: bar.search(field.text)
        background: Rectangle {
            radius: 16
            color: Theme.colors.surface
            border.width: 1.5
            border.color: Theme.colors.primaryContainer
        }
    }

    Rectangle {
        id: translateButton
        objectName: "universeMapTranslateButton"
        anchors { right: parent.right; rightMargin: 18; verticalCenter: field.verticalCenter }
        width: 48
        height: 48
        radius: 24
        color: Theme.colors.primaryContainer
        TintedIcon {
            anchors.centerIn: parent
            width: 24
            height: 24
            source: Assets.icon("translate24")
            color: Theme.colors.onPrimaryContainer
        }
        MouseArea {
            anchors.fill: parent
            onClicked: bar.translate()
        }
    }
}
