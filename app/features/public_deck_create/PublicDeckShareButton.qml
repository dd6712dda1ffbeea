import QtQuick
import Tavirol

// The full-width share button of the result sheets.
AppButton {
    id: button
    presets: ["filledPrimary", "minimumSize:64"]
    width: parent ? parent.width : 326
    text: I18n.t("common.actions.share")
    labelView: Component {
        Row {
            spacing: 16
            Image { width: 24; height: 24; source: Assets.icon("share24"); anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: I18n.t("common.actions.share")
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
