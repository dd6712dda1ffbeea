import QtQuick
import Tavirol

// The list selector's small filled button: "wordList.selector.createButton" followed by the
// plus icon.
AppButton {
    id: button
    objectName: "wordListCreateListButton"
    presets: ["small", "filledPrimary"]
    text: I18n.t("wordList.selector.createButton")
    labelView: Row {
        spacing: 4
        Text {
            objectName: "wordListCreateListLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t("wordList.selector.createButton")
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onPrimary
        }
        TintedIcon {
            objectName: "wordListCreateListIcon"
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            source: Assets.icon("plus16")
            color: Theme.colors.onPrimary
        }
    }
}
