pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// How the term sounds, respelled in the reader's own letters, under the term. Shows the
// respelling on at most two lines (an ellipsis when longer); a blank line of the same height
// while the answer is on its way; nothing when there is no respelling.
Item {
    id: line
    property string languageCode
    property string readerLanguageCode
    property string term
    property string transcription
    property int horizontalAlignment: Text.AlignHCenter
    property font font: Theme.texts.bodySmall.font
    property color color: Theme.texts.bodySmall.hasColor ? Theme.texts.bodySmall.color : Theme.colors.onSurfaceVariant
    readonly property string respelling: model.respelling
    visible: model.shown
    implicitWidth: model.shown ? label.implicitWidth : 0
    implicitHeight: model.shown ? label.implicitHeight : 0

    SoundsLikeLineModel {
        id: model
        languageCode: line.languageCode
        readerLanguageCode: line.readerLanguageCode
        term: line.term
        transcription: line.transcription
    }

    Text {
        id: label
        objectName: "sounds-like-line"
        width: line.width
        text: model.shownText
        font: line.font
        color: line.color
        horizontalAlignment: line.horizontalAlignment
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
