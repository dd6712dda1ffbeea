import QtQuick
import Tavirol

// A compact speaker for a text line: primary while playing, red after a failure, grey else.
Item {
    id: button
    objectName: "termSpeakTextButton"
    required property string text
    required property string locale
    width: 32
    height: 32
    visible: watch.canSpeak
    Accessible.role: Accessible.Button
    Accessible.name: I18n.t("shared_list.word.listen")

    SpeechStateWatch {
        id: watch
        text: button.text
        locale: button.locale
    }

    readonly property color ink: watch.playing ? Theme.colors.primary : watch.failed ? Theme.colors.error : "#757575"

    Loading {
        anchors.centerIn: parent
        visible: watch.state === "loading"
        size: 14
    }
    SpeakerGlyph {
        objectName: "termSpeakTextGlyph"
        anchors.centerIn: parent
        visible: watch.state !== "loading"
        width: 18
        height: 18
        color: button.ink
    }
    TapHandler { enabled: !watch.speaking; onTapped: watch.speak() }
}
