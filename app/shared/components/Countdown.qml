import QtQuick
import Tavirol

// Counts whole seconds down to zero and shows the caller's text for the time left;
// `finished` comes one tick after 0 is shown.
Item {
    id: countdown
    objectName: "countdown"
    property int seconds: 0
    // Builds the text for the remaining seconds.
    property var textFor: function (remaining) { return String(remaining); }
    property alias tickMs: ticker.tickMs
    property font font: Theme.texts.bodyMedium.font
    property color color: Theme.colors.onSurface
    readonly property real remainingSeconds: ticker.remainingSeconds
    signal finished()
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    CountdownState {
        id: ticker
        seconds: countdown.seconds
        onFinished: countdown.finished()
    }
    Component.onCompleted: ticker.start()

    Text {
        id: label
        objectName: "countdownText"
        text: {
            const build = countdown.textFor;
            return typeof build === "function" ? build(ticker.remainingSeconds) : String(ticker.remainingSeconds);
        }
        font: countdown.font
        color: countdown.color
    }
}
