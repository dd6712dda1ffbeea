import QtQuick
import QtQuick.Shapes
import Tavirol

// A language pair as flags: the origin's flag, a forward arrow, the translation's flag,
// centred in a row as narrow as its content.
Row {
    id: icons
    objectName: "languagePairIcons"
    property string pair
    property real flagSize: 32
    property real arrowSize: 16
    property color arrowColor: Theme.colors.onSurface
    spacing: 8

    CountryFlagIcon {
        objectName: "languagePairOriginFlag"
        anchors.verticalCenter: parent.verticalCenter
        locale: LanguageViews.originOf(icons.pair)
        size: icons.flagSize
    }
    Shape {
        anchors.verticalCenter: parent.verticalCenter
        width: icons.arrowSize
        height: icons.arrowSize
        ShapePath {
            strokeColor: icons.arrowColor
            strokeWidth: 2.4
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            scale: Qt.size(icons.arrowSize / 24, icons.arrowSize / 24)
            PathSvg { path: "M4 12 H20 M14 6 L20 12 L14 18" }
        }
    }
    CountryFlagIcon {
        objectName: "languagePairTranslationFlag"
        anchors.verticalCenter: parent.verticalCenter
        locale: LanguageViews.translationOf(icons.pair)
        size: icons.flagSize
    }
}
