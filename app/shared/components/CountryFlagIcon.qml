import QtQuick
import Tavirol

// The circular flag of a locale ("en-US", "es", "zh-TW"). A language without a flag country,
// or whose picture cannot be loaded, shows a badge with its language code in capitals.
Item {
    id: flag
    objectName: "countryFlagIcon"
    property string locale
    property real size: 32
    readonly property url source: LanguageViews.flagSource(flag.locale)
    readonly property bool showsBadge: String(flag.source).length === 0 || picture.status === Image.Error
    implicitWidth: flag.size
    implicitHeight: flag.size

    Image {
        id: picture
        anchors.fill: parent
        source: flag.source
        sourceSize.width: flag.size * 2
        sourceSize.height: flag.size * 2
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: !flag.showsBadge
    }
    Rectangle {
        objectName: "countryFlagBadge"
        anchors.fill: parent
        radius: width / 2
        color: Theme.colors.outlineVariant
        visible: flag.showsBadge
        Text {
            anchors.centerIn: parent
            text: LanguageViews.badgeText(flag.locale)
            font.family: Theme.texts.displayMedium.font.family
            font.weight: Font.DemiBold
            font.pixelSize: Math.max(6, Math.round(flag.size * 0.36))
            color: Theme.colors.onSurface
        }
    }
}
