pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// Rebuilds everything below it after a change of the interface language: the content is
// made again one frame later, so texts that a view model resolved once in C++ are
// resolved again. Bindings through I18n.t() follow the change by themselves.
Item {
    id: wrapper
    objectName: "localeRebuild"
    // The one child, as a component so that it can be made again.
    default property Component content
    // How many times the content was rebuilt.
    property int rebuilds: 0
    // The locale the content was built in.
    property string rememberedLocale

    function rebuild() {
        loader.active = false;
        loader.active = true;
        wrapper.rebuilds += 1;
    }

    Loader {
        id: loader
        objectName: "localeRebuildContent"
        anchors.fill: parent
        sourceComponent: wrapper.content
    }

    Component.onCompleted: wrapper.rememberedLocale = I18n.locale

    // Runs the rebuild once the current frame's work is done.
    Timer {
        id: afterFrame
        interval: 0
        onTriggered: wrapper.rebuild()
    }

    Connections {
        target: I18n
        function onLocaleChanged() {
            if (I18n.locale === wrapper.rememberedLocale)
                return;
            wrapper.rememberedLocale = I18n.locale;
            afterFrame.restart();
        }
    }
}
