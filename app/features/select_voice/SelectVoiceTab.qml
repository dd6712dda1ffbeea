import QtQuick
import Qt.labs.lottieqt
import Tavirol

// The voices of one role of the current course, with the button that saves the selection.
Item {
    id: tab
    property string role: "learning"
    readonly property alias model: voices

    SelectVoiceTabModel {
        id: voices
        role: tab.role
    }

    LottieAnimation {
        objectName: "voicesEmptyContent"
        anchors.centerIn: parent
        visible: voices.status === "empty"
        width: 100
        height: 100
        scale: 2
        loops: LottieAnimation.Infinite
        source: Assets.lottie("emptyContent")
        autoPlay: visible
    }
    VoicesListView {
        anchors.fill: parent
        visible: voices.status === "ready"
        tab: voices
    }
    FooterButton {
        objectName: "selectVoiceSubmit"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: voices.status === "ready" && voices.showSubmit
        label: I18n.t("select_voice_settings.submit_button")
        onClicked: voices.submit()
    }
}
