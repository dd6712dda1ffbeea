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
        // An inline component gets its seconds before it completes and starts counting; a
        // file loaded by url would start at 0 and end at once.
        // The linter cannot follow ids into a Loader's unbound component (see docs/qml-lint.md).
        // qmllint disable unqualified
        sourceComponent: Countdown {
            seconds: view.startSeconds
            textFor: function (remaining) { return SpacedRepetitionTime.clockText(remaining); }
            color: view.color
            onFinished: view.ended()
        }
        // qmllint enable unqualified
    }
}
