import QtQuick
import Tavirol

// An audio story's text: the learner's terms in the error colour, the sentence being
// spoken in the on-surface colour, the rest in the on-surface-variant colour; a long press
// (500 ms) on a word reports it (`wordPressed`).
Text {
    id: story
    objectName: "styledStoryText"
    property string source
    property string currentSegment
    signal wordPressed(string word, bool highlighted)
    textFormat: Text.RichText
    text: model.markup
    wrapMode: Text.Wrap
    font: Theme.texts.titleMedium.font
    color: Theme.colors.onSurfaceVariant
    linkColor: Theme.colors.onSurfaceVariant

    StoryTextModel {
        id: model
        text: story.source
        currentSegment: story.currentSegment
        plainColor: Theme.colors.onSurfaceVariant
        highlightColor: Theme.colors.error
        currentColor: Theme.colors.onSurface
        onWordPressed: (word, highlighted) => story.wordPressed(word, highlighted)
    }
    MouseArea {
        anchors.fill: parent
        pressAndHoldInterval: 500
        onPressAndHold: mouse => model.longPress(story.linkAt(mouse.x, mouse.y))
    }
}
