import QtQuick
import Tavirol

// The full-page add-widget guide, reached from the widget settings page: the step's title,
// the guide body and the buttons, on the primary colour.
Rectangle {
    id: page
    objectName: "homeWidgetGuideScreen"
    color: Theme.colors.primary
    readonly property color onPrimary: Theme.colors.onPrimary

    HomeWidgetGuideController {
        id: guide
        source: "settings"
        onFinished: AppNavigation.goBack()
    }

    BackIconButton {
        id: backButton
        objectName: "homeWidgetGuideBack"
        type: "onPrimary"
        anchors { left: parent.left; top: parent.top; leftMargin: 4; topMargin: 4 }
        action: function() {
            if (!guide.back())
                AppNavigation.goBack()
        }
    }

    Text {
        id: title
        objectName: "homeWidgetGuideTitle"
        anchors { left: parent.left; right: parent.right; top: backButton.bottom; leftMargin: 32; rightMargin: 32; topMargin: 16 }
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: I18n.t(guide.titleKey)
        color: page.onPrimary
        font: Theme.texts.displayLarge.font
        renderType: Theme.texts.displayLarge.renderType
        fontSizeMode: Text.Fit
        minimumPixelSize: 20
        maximumLineCount: 4
        height: Math.min(implicitHeight, 150)
    }

    HomeWidgetGuideBody {
        controller: guide
        ink: page.onPrimary
        anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: buttons.top; topMargin: 16 }
    }

    Column {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 32; rightMargin: 32; bottomMargin: 24 }
        spacing: 8
        Rectangle {
            objectName: "homeWidgetGuideAgain"
            visible: guide.secondaryKey !== ""
            width: parent.width
            height: 48
            color: "transparent"
            opacity: guide.busy ? 0.5 : 1
            Text {
                anchors.centerIn: parent
                text: guide.secondaryKey === "" ? "" : I18n.t(guide.secondaryKey)
                color: page.onPrimary
                opacity: 0.85
                font.family: Theme.texts.titleSmall.font.family
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            TapHandler { enabled: !guide.busy; onTapped: guide.again() }
        }
        Rectangle {
            objectName: "homeWidgetGuideMain"
            width: parent.width
            height: 64
            radius: 32
            color: page.onPrimary
            opacity: guide.busy ? 0.6 : 1
            Text {
                objectName: "homeWidgetGuideMainLabel"
                anchors.centerIn: parent
                text: guide.capitalised(I18n.t(guide.buttonKey === "" ? "common.actions.done" : guide.buttonKey))
                color: Theme.colors.primary
                font.family: Theme.texts.titleMedium.font.family
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            TapHandler { enabled: !guide.busy; onTapped: guide.pressMain() }
        }
    }
}
