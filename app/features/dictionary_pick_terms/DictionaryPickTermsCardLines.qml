import QtQuick
import Tavirol

// The word lines of a card (the word with its prefix, the Latin transliteration, the
// translation), 4 apart, scaled down as a whole until they fit the card; never up.
Item {
    id: lines
    property string word
    property string prefix
    property string transliteration
    property string translation
    property color wordColor
    property color mutedColor

    // Thai, kana and CJK text may break between any two characters; any other text breaks
    // between words only and shrinks until its longest word fits on a line.
    function wrapsBetweenCharacters(text: string): bool {
        for (let i = 0; i < text.length; ++i) {
            const c = text.charCodeAt(i);
            if ((c >= 0x0E00 && c <= 0x0E7F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF)
                    || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF))
                return true;
        }
        return false;
    }
    function escaped(text: string): string {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    Column {
        id: column
        width: lines.width
        anchors.centerIn: parent
        spacing: 4
        scale: Math.min(1, lines.height / Math.max(1, column.implicitHeight))
        Text {
            objectName: "pickTermsCardWord"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.StyledText
            // The prefix and its blank in the muted colour, then the word.
            text: (lines.prefix !== "" ? "<font color='" + lines.mutedColor + "'>" + lines.escaped(lines.prefix) + "</font> " : "")
                  + lines.escaped(lines.word)
            color: lines.wordColor
            font.pixelSize: 14
            font.weight: Font.DemiBold
            // A fit to the width would shrink the text to one line before it wraps.
            readonly property bool breaksInside: lines.wrapsBetweenCharacters(lines.prefix + lines.word)
            fontSizeMode: breaksInside ? Text.FixedSize : Text.HorizontalFit
            minimumPixelSize: 6
            maximumLineCount: 2
            wrapMode: breaksInside ? Text.WrapAnywhere : Text.WordWrap
            elide: Text.ElideRight
        }
        Text {
            visible: lines.transliteration !== ""
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            text: lines.transliteration
            color: lines.mutedColor
            font.pixelSize: 11
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Text {
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            text: lines.translation
            color: lines.mutedColor
            font.pixelSize: 12
            readonly property bool breaksInside: lines.wrapsBetweenCharacters(lines.translation)
            fontSizeMode: breaksInside ? Text.FixedSize : Text.HorizontalFit
            minimumPixelSize: 6
            maximumLineCount: 2
            wrapMode: breaksInside ? Text.WrapAnywhere : Text.WordWrap
            elide: Text.ElideRight
        }
    }
}
