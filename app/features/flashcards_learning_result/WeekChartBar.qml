import QtQuick
import Tavirol

// One day's bar: its total above a bar of new words on reviewed words, growing from the
// bottom in its interval of the chart's entrance; the parts' own counts fade in when the
// day has both and a part is high enough. Nothing for a day without words.
Item {
    id: bar
    property var day: ({})
    property real progress: 1
    readonly property real grow: Math.max(0, bar.curve(bar.span(bar.day.growStart, bar.day.growEnd)))
    readonly property real fade: bar.span(bar.day.fadeStart, bar.day.fadeEnd)
    readonly property real barHeight: bar.day.newHeight + bar.day.reviewedHeight
    readonly property bool hasWords: bar.day.total > 0
    // Other days than today at 80 % over the white card (the parts overlap, so the colours
    // are lightened rather than made translucent).
    readonly property color newColour: bar.day.isToday ? Theme.colors.primary : Qt.tint(Theme.colors.primary, "#33FFFFFF")
    readonly property color reviewedColour: bar.day.isToday ? "#7ED37E" : Qt.tint("#7ED37E", "#33FFFFFF")

    function span(a, b) { return Math.max(0, Math.min(1, (bar.progress - a) / Math.max(1e-6, b - a))); }
    // cubic (0.3, 1.3, 0.5, 1.0): overshoots, then settles
    function curve(t) {
        if (t <= 0 || t >= 1) return t;
        let lo = 0, hi = 1, u = t;
        for (let i = 0; i < 24; ++i) {
            u = (lo + hi) / 2;
            const x = 3 * (1 - u) * (1 - u) * u * 0.3 + 3 * (1 - u) * u * u * 0.5 + u * u * u;
            if (x < t) lo = u; else hi = u;
        }
        return 3 * (1 - u) * (1 - u) * u * 1.3 + 3 * (1 - u) * u * u * 1.0 + u * u * u;
    }

    Text {
        objectName: "barTotal"
        visible: bar.hasWords
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: bar.barHeight + 4 }
        text: String(bar.day.total)
        font.family: Theme.texts.bodySmall.font.family
        font.pixelSize: Theme.texts.bodySmall.font.pixelSize
        font.weight: Font.DemiBold
        color: bar.day.isToday ? Theme.colors.onSurface : "#8C8670"
    }
    Item {
        visible: bar.hasWords
        width: 30
        height: bar.barHeight
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        transform: Scale { origin.y: bar.barHeight; yScale: bar.grow }
        clip: true
        Rectangle {
            // rounded at the top and the bottom of the whole bar
            anchors.fill: parent
            radius: 8
            color: bar.reviewedColour
        }
        Rectangle {
            width: parent.width
            height: bar.day.newHeight
            radius: 8
            color: bar.newColour
            Rectangle {
                visible: bar.day.reviewed > 0
                anchors.bottom: parent.bottom
                width: parent.width
                height: Math.min(8, parent.height)
                color: bar.newColour
            }
            Text {
                visible: bar.day.newInner
                anchors.centerIn: parent
                width: parent.width - 4
                horizontalAlignment: Text.AlignHCenter
                text: String(bar.day.newWords)
                font.pixelSize: 11
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 6
                color: "white"
                opacity: bar.fade
            }
        }
        Text {
            visible: bar.day.reviewedInner
            y: bar.day.newHeight + (bar.day.reviewedHeight - height) / 2
            width: parent.width - 4
            x: 2
            horizontalAlignment: Text.AlignHCenter
            text: String(bar.day.reviewed)
            font.pixelSize: 11
            font.bold: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 6
            color: Theme.colors.onSurface
            opacity: bar.fade
        }
    }
}
