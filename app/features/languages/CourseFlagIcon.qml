import QtQuick
import Tavirol

// A course: the learned language's flag with the translation language's flag as a small
// badge over its lower-right corner. `pair` is a stored pair text ("en-US_es-ES").
Item {
    id: course
    objectName: "courseFlagIcon"
    property string pair
    property int size: 68
    readonly property int badgeWidth: Math.round(0.42 * course.size)
    readonly property int overhang: Math.round(0.3 * course.badgeWidth)
    implicitWidth: course.size + course.overhang
    implicitHeight: LanguageViews.flagHeight(course.size) + course.overhang
    width: implicitWidth
    height: implicitHeight

    CountryFlagIcon {
        objectName: "courseOriginFlag"
        locale: LanguageViews.originOf(course.pair)
        size: course.size
        radius: 8
        borderColor: Theme.colors.outline
    }
    Rectangle {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: translationFlag.width + 4
        height: translationFlag.height + 4
        radius: 6
        color: Theme.pageBackground
        CountryFlagIcon {
            id: translationFlag
            objectName: "courseTranslationFlag"
            x: 2
            y: 2
            locale: LanguageViews.translationOf(course.pair)
            size: course.badgeWidth
            radius: 4
            borderColor: Theme.colors.outline
        }
    }
}
