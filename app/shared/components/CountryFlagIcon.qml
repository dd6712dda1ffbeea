import QtQuick
import Tavirol

// The flag of a locale ("en-US", "es", "zh-TW"), drawn 10:7 with rounded corners and a
// border. A language without a flag country, a region that is no country code, or a
// picture that cannot be loaded shows a badge with the language code in capitals.
Item {
    id: flag
    objectName: "countryFlagIcon"
    property string locale
    property real size: 28
    property real radius: 8
    property color borderColor: Theme.colors.onSurface
    property real borderWidth: 1
    // The size of the badge's letters; 0 keeps the display style's size, made to fit.
    property real fallbackFontSize: 0
    readonly property url source: LanguageViews.flagSource(flag.locale)
    readonly property bool showsBadge: !picture.ready
    implicitWidth: flag.size
    implicitHeight: LanguageViews.flagHeight(flag.size)
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        objectName: "countryFlagBadge"
        anchors.fill: parent
        radius: flag.radius
        color: Theme.colors.outlineVariant
        visible: flag.showsBadge
        Text {
            anchors.centerIn: parent
            text: LanguageViews.badgeText(flag.locale)
            font.family: Theme.texts.displayMedium.font.family
            font.weight: Theme.texts.displayMedium.font.weight
            font.pixelSize: flag.fallbackFontSize > 0
                            ? flag.fallbackFontSize
                            : Math.max(6, Math.min(Theme.texts.displayMedium.font.pixelSize, Math.round(flag.height * 0.55)))
            color: Theme.colors.onSurface
        }
    }
    FlagPicture {
        id: picture
        anchors.fill: parent
        source: flag.source
        radius: Math.max(0, flag.radius - 1)
        visible: ready
    }
    Rectangle {
        anchors.fill: parent
        radius: flag.radius
        color: "transparent"
        border.color: flag.borderColor
        border.width: flag.borderWidth
        visible: flag.borderWidth > 0
    }
}
