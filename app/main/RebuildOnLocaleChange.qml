import QtQuick
import Tavirol

// The wrapper around every page that follows the interface language. Its child stays as
// it is through a change: no page, view model or state is made again. Bindings through
// I18n.t() re-evaluate by themselves, and each view model that hands the pages a text it
// translated in C++ sends its change signal when the language changes
// (followInterfaceLanguage), so those bindings read the new text too.
Item {
    id: wrapper
    objectName: "localeRebuild"
    // The locale the pages below show; follows I18n.
    readonly property string shownLocale: I18n.locale
}
