import QtQuick
import Tavirol

// A number on one line that counts up to its value (700 ms, ease-out cubic) and from the
// shown number to each new value; with reduced motion it shows the value at once.
Text {
    id: label
    objectName: "countUpText"
    property int value: 0
    // Turns the shown whole number into its text.
    property var formatter: function (n) { return String(n); }
    maximumLineCount: 1
    font: Theme.texts.titleLarge.font
    color: Theme.colors.onSurface
    text: {
        const format = label.formatter;
        return typeof format === "function" ? format(counter.shown) : String(counter.shown);
    }

    CountUpValue {
        id: counter
        value: label.value
    }
}
