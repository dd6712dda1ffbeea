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
            textFormat: Text.PlainText
            text: (lines.prefix !== "" ? lines.prefix + " " : "") + lines.word
            color: lines.wordColor
            font.pixelSize: 14
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 6
            maximumLineCount: 2
            wrapMode: Text.Wrap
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
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 6
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
    }
}
