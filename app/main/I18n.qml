pragma Singleton
import QtQml
import Tavirol

// Translations for the views: `text: I18n.t("common.actions.cancel")`, or with positional
// arguments `I18n.tArgs(key, [count])`. Each call reads `locale`, so the
// binding that calls it is evaluated again when the interface language changes.
QtObject {
    readonly property I18nBackend backend: I18nBackend {}
    readonly property string locale: backend.locale

    function t(key: string): string {
        return locale.length >= 0 ? backend.translate(key) : key;
    }

    function tArgs(key: string, args: list<string>): string {
        return locale.length >= 0 ? backend.translateWith(key, args) : key;
    }

    // The text of the key in sentence case, for keys kept in lower case that also start a
    // button's label.
    function tCapitalized(key: string): string {
        return locale.length >= 0 ? backend.translateCapitalized(key) : key;
    }

    // The plural form of the key for `count` (the table's "one", "other", ... below the key).
    function plural(key: string, count: real, args: list<string>): string {
        return locale.length >= 0 ? backend.translatePlural(key, count, args) : key;
    }
}
