import QtQuick
import Tavirol

// A language pair as two overlapping flags: the translation language behind, moved right
// and down; the learned language in front, moved left and up, with a hard shadow.
Item {
    id: icon
    objectName: "languagePairIcon"
    property string pair
    implicitWidth: 28 + 16 + 2
    implicitHeight: LanguageViews.flagHeight(28) + 8 + 2
    width: implicitWidth
    height: implicitHeight

    CountryFlagIcon {
        objectName: "pairIconTranslationFlag"
        x: 16
        y: 8
        locale: LanguageViews.translationOf(icon.pair)
    }
    Rectangle {
        x: 2
        y: 2
        width: front.width
        height: front.height
        radius: 8
        color: Qt.rgba(Theme.colors.surface.r, Theme.colors.surface.g, Theme.colors.surface.b, 0.8)
    }
    CountryFlagIcon {
        id: front
        objectName: "pairIconOriginFlag"
        x: 0
        y: 0
        locale: LanguageViews.originOf(icon.pair)
    }
}
