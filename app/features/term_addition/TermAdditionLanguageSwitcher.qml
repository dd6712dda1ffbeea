import QtQuick
import Tavirol

// The two flags of the pair with an arrow between them; the left flag is the language
// typed in. A tap switches the typing language; the flags trade places over 250 ms.
Item {
    id: switcher
    objectName: "termAdditionLanguageSwitcher"
    property string originLocale
    property string translationLocale
    property bool reversed: false
    signal toggled()
    implicitWidth: 144
    implicitHeight: 44
    property real v: switcher.reversed ? 1 : 0
    Behavior on v { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

    CountryFlagIcon {
        locale: switcher.originLocale
        size: 44
        x: switcher.width / 2 - 22 + 84 * switcher.v - 42
        y: 0
        scale: 1 - 0.4 * Math.sin(Math.PI * switcher.v)
    }
    TintedIcon {
        objectName: "termAdditionLanguageSwitcherArrow"
        anchors.centerIn: parent
        width: 16
        height: 16
        source: Assets.icon("arrowRight16")
        color: Theme.colors.onSurfaceVariant
    }
    CountryFlagIcon {
        locale: switcher.translationLocale
        size: 44
        x: switcher.width / 2 - 22 + 42 - 84 * switcher.v
        y: 0
        scale: 1 + 0.4 * Math.sin(Math.PI * switcher.v)
    }
    MouseArea {
        objectName: "termAdditionLanguageSwitcherTap"
        anchors.fill: parent
        onClicked: switcher.toggled()
    }
}
