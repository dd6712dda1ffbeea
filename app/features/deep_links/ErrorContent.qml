pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// A picture (optional), a title, a centred description and a full-width button when an
// action is given. The texts are translation keys; the button's text defaults to "close".
Column {
    id: content
    objectName: "errorContent"
    property string title
    property string description
    property string buttonText
    property url image
    property bool hasAction: false
    signal action()
    width: parent ? parent.width : 390
    leftPadding: 24
    rightPadding: 24
    topPadding: 24
    bottomPadding: 40
    spacing: 16

    Image {
        objectName: "errorImage"
        visible: String(content.image).length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: 160
        height: visible ? 160 : 0
        fillMode: Image.PreserveAspectFit
        source: content.image
    }
    Text {
        objectName: "errorTitle"
        width: content.width - 48
        text: I18n.t(content.title)
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "errorDescription"
        width: content.width - 48
        text: I18n.t(content.description)
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    AppButton {
        objectName: "errorButton"
        visible: content.hasAction
        width: content.width - 48
        text: content.buttonText.length > 0 ? I18n.t(content.buttonText) : I18n.t("common.actions.close")
        presets: ["filledTertiary", "minimumSize:56"]
        onClicked: content.action()
    }
}
