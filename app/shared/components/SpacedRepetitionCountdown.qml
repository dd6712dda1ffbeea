import QtQuick
import Tavirol

// How long until a term falls due: "n days" for a day or more (still), else HH:MM:SS ticking
// every second; `ended` comes once when the clock runs out.
Item {
    id: view
    objectName: "spacedRepetitionCountdown"
    property real remainingSeconds: 0
    property color color: Theme.colors.onSurface
    signal ended()
    readonly property int days: SpacedRepetitionTime.wholeDays(view.remainingSeconds)
    implicitWidth: view.days >= 1 ? dayText.implicitWidth : clock.implicitWidth
    implicitHeight: view.days >= 1 ? dayText.implicitHeight : clock.implicitHeight
    // The seconds are taken once, when the view is made.
    readonly property int startSeconds: SpacedRepetitionTime.startSeconds(view.remainingSeconds)

    Text {
        id: dayText
        objectName: "spacedRepetitionDays"
        visible: view.days >= 1
        text: I18n.plural("durations.day.displayName", view.days, [String(view.days)])
        font: Theme.texts.bodyMedium.font
        color: view.color
    }
    Loader {
        id: clock
        objectName: "spacedRepetitionClock"
        active: view.days < 1
        source: "Countdown.qml"
        onLoaded: {
            const countdown = clock.item as Countdown;
            countdown.seconds = view.startSeconds;
            countdown.textFor = function (remaining) { return SpacedRepetitionTime.clockText(remaining); };
            countdown.color = Qt.binding(() => view.color);
            countdown.finished.connect(view.ended);
        }
    }
}
