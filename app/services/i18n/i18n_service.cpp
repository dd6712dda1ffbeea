/*
 * Chooses the interface locale and translates keys through a flat table of texts. The constructor
 * loads a first table, so lookups work early; `initSync` then reads the supported locales from the
 * header of the source table, restores the saved choice and reloads only if the locale differs.
 * The loader fills gaps in a locale's table from the default one, and the nested result is
 * flattened into dotted keys. `setLocale` accepts only entries of the list that `initSync` fills,
 * so it belongs after it. Both announce a change once the texts are in place.
 */
#include "services/i18n/i18n_service.h"

#include "platform/host_assets.h"
#include "platform/key_value_store.h"
#include "services/logger/logger_service.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <memory>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

namespace tavirol {

namespace {

const DevLogger& i18nLog() {
    static const DevLogger logger(QStringLiteral("i18n"));
    return logger;
}

std::optional<QByteArray> readHostAsset(const QString& relativePath) {
    QFile file(hostAssetsPod().path(relativePath));
    // Nullopt means the file could not be opened; an empty file gives an empty array instead.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Leaves joined by "." into one flat map of texts.
void flatten(const Json& node, const QString& prefix, QHash<QString, QString>& out) {
    // The node must be an object, because key() fails on a list; readTable makes sure of that at
    // the top. For example, {"a":{"b":"x"}} is stored as "a.b" with the text "x".
    for (auto it = node.begin(); it != node.end(); ++it) {
        const QString key = prefix.isEmpty() ? json::str(it.key()) : prefix + QLatin1Char('.') + json::str(it.key());
        if (it.value().is_object()) flatten(it.value(), key, out);
        else if (it.value().is_string()) out.insert(key, json::str(it.value().get<std::string>()));
    }
}

}  // namespace

QString UiLocale::tag() const {
    // The order is language, script, country, with empty parts skipped, as in zh-Hant-TW. The tag
    // names the translation file and is the saved value, so changing its form would break both.
    QStringList parts{languageCode};
    if (!scriptCode.isEmpty()) parts << scriptCode;
    if (!countryCode.isEmpty()) parts << countryCode;
    return parts.join(QLatin1Char('-'));
}

UiLocale UiLocale::fromTag(const QString& tag) {
    const LocaleParts p = parseLocaleTag(tag);
    return {p.languageCode, p.scriptCode, p.countryCode};
}

namespace i18n {

std::vector<UiLocale> parseSupportedLocales(const QString& sourceCsv) {
    // Stops at either line-end character, so a CRLF file leaves no carriage return on the last
    // cell.
    const qsizetype lineEnd = sourceCsv.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    const QString header = lineEnd < 0 ? sourceCsv : sourceCsv.left(lineEnd);
    QStringList cells = header.split(QLatin1Char(','));
    // The first column is no locale and would fail the pattern. Splitting gives at least one cell
    // even for an empty text, so there is one to remove.
    cells.removeFirst();
    for (QString& c : cells) c = c.trimmed();
    i18nLog().info(QStringLiteral("Available UI locales: ") + cells.join(QStringLiteral(", ")));

    // Takes en-US with or without quotes. A trailing comma in the header yields an empty cell,
    // which fails here and rejects the whole table.
    static const QRegularExpression pattern(QStringLiteral("^\"?[a-z]{2}-[A-Z]{2}\"?$"));
    QStringList failing;
    for (const QString& c : cells)
        if (!pattern.match(c).hasMatch()) failing << c;
    if (!failing.isEmpty())
        throw I18nError(QStringLiteral("At least one of locales in source.csv has incorrect pattern: ") +
                        failing.join(QStringLiteral(", ")));

    std::vector<UiLocale> out;
    for (QString c : cells) {
        // Works on the loop's own copy of the cell. The pattern has already ensured exactly two
        // parts, so both indexes exist.
        const QStringList parts = c.remove(QLatin1Char('"')).split(QLatin1Char('-'));
        out.push_back({parts[0], {}, parts[1]});
    }
    return out;
}

// Texts of the table win, and gaps come from English: {"a":"","b":"B"} filled from
// {"a":"A","b":"X","c":"C"} gives A, B and C. Keys found only in the table stay.
Json backFilled(const Json& table, const Json& english) {
    Json copy = table.is_object() ? table : Json::object();
    for (auto it = english.begin(); it != english.end(); ++it) {
        const std::string& k = it.key();
        if (it.value().is_object()) {
            // A plain value where English has a group is replaced, since the recursion needs an
            // object to fill.
            if (!copy.contains(k) || !copy[k].is_object()) copy[k] = Json::object();
            copy[k] = backFilled(copy[k], it.value());
        } else {
            const bool gap = !copy.contains(k) || (copy[k].is_string() && copy[k].get<std::string>().empty());
            // An English value that is no text is entered as an empty text, not copied.
            if (gap) copy[k] = it.value().is_string() ? it.value() : Json(std::string());
        }
    }
    return copy;
}

QString substitute(QString text, const QStringList& args) {
    qsizetype from = 0;
    for (const QString& arg : args) {
        const qsizetype at = text.indexOf(QStringLiteral("{}"), from);
        if (at < 0) break;
        text.replace(at, 2, arg);
        // Continues after the inserted text, so an argument that itself holds "{}" is not filled
        // by the next one. "{} of {}" with 3 and 10 gives "3 of 10"; surplus arguments are dropped
        // and surplus placeholders stay.
        from = at + arg.size();
    }
    return text;
}

// Goes from the strictest match to the loosest, each pass over the full list, so a better match
// late in the list beats a weaker one before it. It returns the supported entry, not the saved
// one, or else the default locale.
UiLocale startLocale(const std::vector<UiLocale>& supported, const std::optional<QString>& savedTag) {
    if (!savedTag || savedTag->isEmpty()) return kDefaultLocale;
    const UiLocale saved = UiLocale::fromTag(*savedTag);
    // Both sides are compared in canonical form, so a saved older language code can still find its
    // locale.
    const QString language = canonicalLanguageCode(saved.languageCode);
    const auto sameOrAbsent = [](const QString& a, const QString& b) { return a.isEmpty() || b.isEmpty() || a == b; };
    for (const UiLocale& l : supported)
        if (l == saved) return l;
    // An absent part contradicts nothing: a saved "en" matches en-US here, while en-GB does not.
    for (const UiLocale& l : supported)
        if (canonicalLanguageCode(l.languageCode) == language && sameOrAbsent(l.countryCode, saved.countryCode) &&
            sameOrAbsent(l.scriptCode, saved.scriptCode))
            return l;
    // Last resort by language alone: a saved en-GB gets en-US if that is the only English entry.
    for (const UiLocale& l : supported)
        if (canonicalLanguageCode(l.languageCode) == language) return l;
    return kDefaultLocale;
}

}  // namespace i18n

EmptyFallbackAssetLoader::EmptyFallbackAssetLoader(AssetReader readAsset) : readAsset_(std::move(readAsset)) {}

Json EmptyFallbackAssetLoader::readTable(const UiLocale& locale) const {
    const auto text = readAsset_(i18n::kTranslationsFolder + QLatin1Char('/') + locale.tag() + QStringLiteral(".json"));
    if (!text) return Json::object();
    Json parsed = Json::parse(text->constBegin(), text->constEnd(), nullptr, false);
    // A missing file, broken JSON and a top value that is no object all read as an empty table,
    // which `load` can then fill entirely from the default locale.
    if (parsed.is_discarded() || !parsed.is_object()) return Json::object();
    return parsed;
}

Json EmptyFallbackAssetLoader::load(const QString& /*folder*/, const UiLocale& locale) const {
    Json table = readTable(locale);
    // The default table is the source of the fill, so filling it from itself would only read the
    // file twice.
    if (locale == i18n::kDefaultLocale) return table;
    return i18n::backFilled(table, readTable(i18n::kDefaultLocale));
}

I18nService::I18nService() : I18nService(readHostAsset) {}

I18nService::I18nService(EmptyFallbackAssetLoader::AssetReader readAsset)
    : readAsset_(readAsset), loader_(std::move(readAsset)) {
    loadTable();
}

// Finishes without suspending; it merely offers initSync as a task.
QCoro::Task<void> I18nService::init() {
    initSync();
    co_return;
}

void I18nService::initSync() {
    // The source table must exist: its absence is a broken installation, not a gap.
    const auto source = readAsset_(i18n::kSourceTable);
    if (!source) throw I18nError(QStringLiteral("Could not load the asset ") + i18n::kSourceTable);
    supported_ = i18n::parseSupportedLocales(QString::fromUtf8(*source));
    std::optional<QString> saved;
    try {
        saved = keyValueStorePod().getString(i18n::kSavedLocaleKey);
    } catch (const std::exception& e) {
        // An unreadable store counts as no saved choice: `saved` stays empty and the start falls
        // back to the default locale.
        i18nLog().warning(QStringLiteral("Could not read the saved interface locale"), e);
    }
    current_ = i18n::startLocale(supported_, saved);
    // The constructor loaded English already: a start in English does not read it twice.
    if (loadedLocale_ != current_) loadTable();
    // Sent even when the locale stayed the same, so listeners should not take it as proof of a
    // change.
    emit localeChanged();
}

// Takes the first preferred language of the system. initSync does not consult it: without a saved
// choice the start is the default locale.
UiLocale I18nService::deviceLocale() const {
    const QStringList languages = QLocale::system().uiLanguages();
    return UiLocale::fromTag(languages.isEmpty() ? QLocale::system().name() : languages.first());
}

bool I18nService::setLocale(const UiLocale& locale) {
    // Needs an exact match in all parts; the looser matching of startLocale does not apply.
    if (std::find(supported_.begin(), supported_.end(), locale) == supported_.end()) {
        i18nLog().warning(QStringLiteral("Refused an unsupported interface locale: ") + locale.tag());
        return false;
    }
    // Must be set before loadTable, which reads the locale from this field.
    current_ = locale;
    loadTable();
    try {
        keyValueStorePod().setString(i18n::kSavedLocaleKey, locale.tag());
    } catch (const std::exception& e) {
        // A failed save does not undo the switch: the new locale holds for this run and the result
        // is still true.
        i18nLog().error(QStringLiteral("Could not save the interface locale"), e);
    }
    emit localeChanged();
    return true;
}

void I18nService::loadTable() {
    // Needed because flatten only adds: texts of the previous locale would otherwise remain under
    // keys the new table lacks.
    texts_.clear();
    flatten(loader_.load(i18n::kTranslationsFolder, current_), {}, texts_);
    loadedLocale_ = current_;
}

// An unknown key is returned as its own text, so a gap shows up as the key.
QString I18nService::translate(const QString& key) const { return texts_.value(key, key); }

QString I18nService::translate(const QString& key, const QStringList& args) const {
    return i18n::substitute(translate(key), args);
}

QString I18nService::translatePlural(const QString& key, double count, const QStringList& args) const {
    const QString prefix = key + QLatin1Char('.');
    QString text;
    // An explicit "zero" text is tried first, because the plural rules of many languages, English
    // among them, put 0 under "other".
    if (count == 0 && texts_.contains(prefix + QStringLiteral("zero"))) {
        text = texts_.value(prefix + QStringLiteral("zero"));
    } else {
        UErrorCode status = U_ZERO_ERROR;
        // ICU locale names join their parts with an underscore: en-US becomes en_US.
        const QByteArray tag = current_.tag().replace(QLatin1Char('-'), QLatin1Char('_')).toUtf8();
        std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(tag.constData()), status));
        QString category = QStringLiteral("other");
        if (U_SUCCESS(status) && rules) {
            const icu::UnicodeString chosen = rules->select(count);
            // Copies by length, as the ICU buffer need not end with a null character.
            category = QString(reinterpret_cast<const QChar*>(chosen.getBuffer()), chosen.length());
        }
        // Falls back from the chosen category to "other", then to the plain key, then to the key
        // itself. In English, a count of 1 selects "one". The count is not inserted by itself; the
        // caller passes it in `args` to have it shown.
        text = texts_.value(prefix + category, texts_.value(prefix + QStringLiteral("other"), translate(key)));
    }
    return i18n::substitute(text, args);
}

bool I18nService::hasKey(const QString& key) const {
    // A plural key has no text of its own, only its forms, so its "other" form stands for it.
    return texts_.contains(key) || texts_.contains(key + QStringLiteral(".other"));
}

const Pod<I18nService> i18nServicePod([] { return std::make_shared<I18nService>(); });

namespace LocaleContextExtension {

QString tLangName(const UiTranslator& t, const QString& code) {
    return t.translate(QStringLiteral("languages_pages.languageNames.") + code);
}

QString trWeekName(const UiTranslator& t, int weekday) {
    static const char* const names[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    // Days run from 1 for Monday to 7 for Sunday, so 3 gives "wednesday". The check must come
    // before the array is indexed.
    if (weekday < 1 || weekday > 7) throw I18nError(QStringLiteral("Invalid week number: ") + QString::number(weekday));
    return t.translate(QStringLiteral("durations.weekNameShort.") + QLatin1String(names[weekday - 1]));
}

QString tWordListSortBy(const UiTranslator& t, const QString& name) {
    return t.translate(QStringLiteral("word_list_page.sortBy.") + name);
}

QString tRecordingSortBy(const UiTranslator& t, const QString& name) {
    return t.translate(QStringLiteral("recordings_page.recordingsSortPanel.sortBy.") + name);
}

QString tAudioWordListSortBy(const UiTranslator& t, const QString& name) {
    return t.translate(QStringLiteral("recordings_page.wordListSortPanel.sortBy.") + name);
}

}  // namespace LocaleContextExtension

}  // namespace tavirol
