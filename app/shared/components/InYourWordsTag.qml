import QtQuick
import Tavirol

// The pill that says a word is already among the user's terms; the text is cut with an
// ellipsis when the pill is given less than it needs.
Rectangle {
    id: tag
    objectName: "inYourWordsTag"
    implicitWidth: 8 + 12 + 4 + label.implicitWidth + 8
    implicitHeight: 24
    radius: height / 2
    color: "#D6FCD7"

    TintedIcon {
        id: check
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        source: Assets.icon("check16")
        color: "#66DE5D"
    }
    Text {
        id: label
        anchors.left: check.right
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, tag.width - 8 - 12 - 4 - 8)
        text: I18n.t("shared.word_card.in_your_words")
        font.family: Theme.texts.labelMedium.font.family
        font.pixelSize: Theme.texts.labelMedium.font.pixelSize
        font.weight: Font.DemiBold
        color: "#66DE5D"
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
