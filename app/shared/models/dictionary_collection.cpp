/*
 * Builds categories and collections from backend entries and picks the texts to show for a locale.
 * Trimming and fallbacks for missing values happen once, while building; the choice between
 * localized and default text is made on each call. tileVariant collects the results for display.
 */
#include "shared/models/dictionary_collection.h"

#include "shared/extensions/string_ext.h"
#include "shared/models/language_pair.h"

#include <algorithm>

namespace tavirol {

namespace {

// Blank text counts as none: " a.png " gives "a.png", three spaces give nullopt.
std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// True also guarantees that the text holds a value, which lets the callers dereference it. The tag
// must equal the locale's full code; sharing only the language is not enough.
bool localizedFor(const std::optional<QString>& text, const std::optional<QString>& tag, const LocaleCode& locale) {
    return text && !text->isEmpty() && tag && *tag == LocaleX::fullLanguageCode(locale);
}

}  // namespace

// The order matters, since each step feeds the next: title, then code, then id. With a blank code
// and title, the title becomes "Other", the code its slug, and the id the slug of that code.
DictionaryCategory DictionaryCategory::fromBackend(const QString& code, const QString& title,
                                                   std::optional<QString> localizedTitle,
                                                   std::optional<QString> languageTag) {
    DictionaryCategory c;
    c.titleEn = title.trimmed();
    if (c.titleEn.isEmpty()) c.titleEn = QStringLiteral("Other");
    c.code = code.trimmed();
    if (c.code.isEmpty()) c.code = StringExt::slugify(c.titleEn);
    c.id = StringExt::slugify(c.code);
    c.localizedTitle = std::move(localizedTitle);
    c.localizedLanguageTag = std::move(languageTag);
    return c;
}

QString DictionaryCategory::getLocaleTitle(const LocaleCode& locale) const {
    return localizedFor(localizedTitle, localizedLanguageTag, locale) ? *localizedTitle : titleEn;
}

// The localized title and its tag are left out, so they cannot be restored from this JSON.
Json DictionaryCategory::toJson() const {
    return Json{{"id", id.toStdString()}, {"code", code.toStdString()}, {"title_en", titleEn.toStdString()}};
}

// One language tag covers both the localized title and description. totalItems is kept as
// received, even below zero.
DictionaryCollection DictionaryCollection::fromBackendSummary(const BackendCollectionSummaryDto& summary,
                                                              DictionaryCategory category,
                                                              std::optional<QString> languageTag) {
    DictionaryCollection c;
    c.id = QString::number(summary.id);
    c.masterCollectionSlug = summary.masterCollectionSlug;
    c.title = summary.title.trimmed();
    c.description = summary.description.trimmed();
    c.category = std::move(category);
    c.totalItems = summary.totalItems;
    c.imageUrl = nonEmptyTrimmed(summary.imageUrl);
    c.imageThumbUrl = nonEmptyTrimmed(summary.imageThumbUrl);
    c.localizedTitle = summary.localizedTitle;
    c.localizedDescription = summary.localizedDescription;
    c.localizedLanguageTag = std::move(languageTag);
    return c;
}

// Only the fallback title is recapitalized; a localized one is shown as stored.
QString DictionaryCollection::getLocaleTitle(const LocaleCode& locale) const {
    return localizedFor(localizedTitle, localizedLanguageTag, locale) ? *localizedTitle
                                                                      : StringExt::capitalizeString(title);
}

QString DictionaryCollection::getLocaleDescription(const LocaleCode& locale) const {
    return localizedFor(localizedDescription, localizedLanguageTag, locale) ? *localizedDescription : description;
}

// A total of -3 is shown as 0. The cast gives QVariant a type it has a constructor for, as
// std::int64_t can be a plain long.
QVariantMap DictionaryCollection::tileVariant(const LocaleCode& locale) const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), getLocaleTitle(locale)},
            {QStringLiteral("count"), static_cast<qint64>(std::max<std::int64_t>(0, totalItems))},
            {QStringLiteral("imageUrl"), imageUrl.value_or(QString())},
            {QStringLiteral("thumbnailUrl"), imageThumbUrl.value_or(QString())}};
}

}  // namespace tavirol
