pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// An example sentence on a lesson card: the term (and any word it is part of) in bold,
// every other word with a dotted underline in the primary colour; a long press (500 ms) on
// an underlined word speaks it and opens its dictionary entry. Centred, wrapping, at most
// 4 lines.
//
// The underline is drawn here, one dotted stroke per line fragment of each word: a hidden
// text edit with the same text, font and width lays the sentence out the same way and gives
// the characters' rectangles.
Text {
    id: sentence
    objectName: "textHighlightWidget"
    property string term
    property string example
    readonly property alias model: highlight
    readonly property int maximumLines: 4
    // A short tap (not a long press) on the sentence.
    signal tapped()
    textFormat: Text.RichText
    text: highlight.markup
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    maximumLineCount: maximumLines
    elide: Text.ElideRight
    font: Theme.texts.titleMedium.font
    color: Theme.colors.onSurface
    linkColor: Theme.colors.onSurface

    TextHighlightModel {
        id: highlight
        term: sentence.term
        sentence: sentence.example
        textColor: sentence.color
    }

    TextEdit {
        id: layout
        width: sentence.width
        visible: false
        enabled: false
        readOnly: true
        textFormat: TextEdit.RichText
        text: sentence.text
        horizontalAlignment: TextEdit.AlignHCenter
        wrapMode: TextEdit.Wrap
        font: sentence.font
    }

    // The rectangles of [start, end) split where the layout wraps.
    function fragments(start: int, end: int): list<rect> {
        // re-evaluated when the layout changes
        const w = layout.contentWidth + layout.contentHeight + layout.width
        // The ranges come with the markup; the layout may not hold that text yet (it follows
        // the sentence's text a binding later), and has no characters there to measure.
        if (end > layout.length)
            return []
        const out = []
        let first = layout.positionToRectangle(start)
        let last = first
        for (let i = start + 1; i <= end; ++i) {
            const r = layout.positionToRectangle(i)
            if (r.y !== first.y) {
                // the wrap point: close the fragment at the line's last character
                out.push(Qt.rect(first.x, first.y, last.x - first.x, first.height))
                const next = layout.positionToRectangle(i - 1)
                first = next.y === r.y ? next : r
            }
            last = r
        }
        out.push(Qt.rect(first.x, first.y, last.x - first.x, first.height))
        return w >= 0 ? out : []
    }

    Repeater {
        model: highlight.underlinedRanges
        delegate: Item {
            id: word
            required property var modelData
            anchors.fill: parent
            Repeater {
                model: sentence.fragments(word.modelData.start, word.modelData.end)
                delegate: Row {
                    id: stroke
                    required property rect modelData
                    // below the baseline, hidden past the last shown line
                    x: modelData.x
                    y: modelData.y + modelData.height - 2
                    visible: modelData.y + modelData.height <= sentence.height + 1
                    spacing: 2
                    Repeater {
                        model: Math.max(1, Math.floor((stroke.modelData.width + 2) / 4))
                        delegate: Rectangle {
                            width: 2
                            height: 2
                            radius: 1
                            color: Theme.colors.primary
                        }
                    }
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        pressAndHoldInterval: 500
        onPressAndHold: mouse => highlight.longPress(sentence.linkAt(mouse.x, mouse.y))
        onClicked: sentence.tapped()
    }
}
