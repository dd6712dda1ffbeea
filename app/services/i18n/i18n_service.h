#pragma once
// The localisation layer: which interface locales exist (the header of the host's
// "translations/source.csv"), one translation table per locale with English filling every
// gap, the current locale (restored from and saved to the key-value preferences), and the
// translation of a key with positional "{}" arguments. A key that no table holds is given
// back as it is; the language catalogue relies on that to detect a missing translation.
#include "api/client_environment.h"
#include "base/di/pod.h"
#include "base/errors/app_error.h"
#include "shared/utils/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

class I18nError : public AppError {
public:
    using AppError::AppError;
};

// A locale of the localisation layer: its tag is language, script (when present) and
// region joined by "-" ("en-US", "zh-Hant-TW").
struct UiLocale {
    QString languageCode;
    QString scriptCode;
    QString countryCode;
    QString tag() const;
    static UiLocale fromTag(const QString& tag);
    bool operator==(const UiLocale&) const = default;
};

namespace i18n {

inline const QString kTranslationsFolder = QStringLiteral("translations");
inline const QString kSourceTable = QStringLiteral("translations/source.csv");
// The start locale, the fallback locale and the locale whose table fills every gap.
inline const UiLocale kDefaultLocale{QStringLiteral("en"), {}, QStringLiteral("US")};
// The preference that keeps the locale chosen at the last change.
inline const QString kSavedLocaleKey = QStringLiteral("i18n_saved_locale");

// The supported locales of a source table's text: only its header line counts. Throws
// I18nError("At least one of locales in source.csv has incorrect pattern: ...") when a
// locale cell is malformed.
std::vector<UiLocale> parseSupportedLocales(const QString& sourceCsv);

// Fills the gaps of `table` from `english` (Algorithm: a missing or empty text takes the
// English text; an English leaf that is no text gives an empty text; an English object
// makes sure the copy has an object there). Keys only `table` holds stay.
Json backFilled(const Json& table, const Json& english);

// The text of a translation with "{}" placeholders replaced by the arguments in order;
// placeholders beyond the arguments stay as they are.
QString substitute(QString text, const QStringList& args);

// The locale to start in: the saved one when a supported locale matches it, else the first
// supported locale of the same language, else en-US; en-US without a saved locale.
UiLocale startLocale(const std::vector<UiLocale>& supported, const std::optional<QString>& savedTag);

}  // namespace i18n

// Loads the translation map of a locale from the host's translation folder, back-filled
// from en-US. A missing table, text that is not JSON, or JSON that is no object reads as
// an empty table, without a log line.
class EmptyFallbackAssetLoader {
public:
    // `readAsset` gives the text of an asset path relative to the host assets folder, or
    // no value when there is none.
    using AssetReader = std::function<std::optional<QByteArray>(const QString&)>;
    explicit EmptyFallbackAssetLoader(AssetReader readAsset);

    // The folder is named by the layer; tables are always read from "translations".
    Json load(const QString& folder, const UiLocale& locale) const;

private:
    Json readTable(const UiLocale& locale) const;
    AssetReader readAsset_;
};

class I18nService : public QObject, public UiTranslator {
    Q_OBJECT
public:
    I18nService();
    // Tests give their own asset reader.
    explicit I18nService(EmptyFallbackAssetLoader::AssetReader readAsset);

    // Reads the supported locales from the source table, then restores the saved locale
    // and loads its table. Fails (I18nError) on a malformed header or a missing table.
    QCoro::Task<void> init();
    void initSync();

    const std::vector<UiLocale>& supportedLocales() const { return supported_; }
    const UiLocale& currentLocale() const { return current_; }
    // The device's locale as the system reports it.
    UiLocale deviceLocale() const;

    // Loads the locale's table (and English), saves the choice and notifies. A locale that is
    // not supported is refused (false) and nothing changes.
    bool setLocale(const UiLocale& locale);

    QString translate(const QString& key) const override;
    QString translate(const QString& key, const QStringList& args) const;
    // The plural form of the key for `count`: "key.zero" for 0 when the table has it, else
    // the form the locale's plural rules choose ("key.one", "key.few", ...), else
    // "key.other", else the key's own text; then the positional arguments.
    QString translatePlural(const QString& key, double count, const QStringList& args = {}) const;
    // Whether the current table holds a text for the key (or the plural forms of a key).
    bool hasKey(const QString& key) const;

signals:
    void localeChanged();

private:
    void loadTable();
    EmptyFallbackAssetLoader::AssetReader readAsset_;
    EmptyFallbackAssetLoader loader_;
    std::vector<UiLocale> supported_{i18n::kDefaultLocale};
    UiLocale current_ = i18n::kDefaultLocale;
    QHash<QString, QString> texts_;
    std::optional<UiLocale> loadedLocale_;  // whose table texts_ holds
};

extern const Pod<I18nService> i18nServicePod;

// Runs `onChange` after every change of the interface language, for as long as `receiver`
// lives. A model that hands QML a text it translated in C++ emits its change signal here,
// so that the bindings showing the text read it again; the page and its state stay.
template <typename F>
QMetaObject::Connection followInterfaceLanguage(QObject* receiver, F&& onChange) {
    return QObject::connect(i18nServicePod.get().get(), &I18nService::localeChanged, receiver, std::forward<F>(onChange));
}

// Translation shortcuts for names that screens build from values.
namespace LocaleContextExtension {
QString tLangName(const UiTranslator& t, const QString& languageCode);
// 1 (Monday) to 7 (Sunday); other numbers throw I18nError("Invalid week number: N").
QString trWeekName(const UiTranslator& t, int weekday);
QString tWordListSortBy(const UiTranslator& t, const QString& sortName);
QString tRecordingSortBy(const UiTranslator& t, const QString& sortName);
QString tAudioWordListSortBy(const UiTranslator& t, const QString& sortName);
}  // namespace LocaleContextExtension

}  // namespace tavirol
