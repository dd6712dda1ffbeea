#pragma once
// The collection catalogue as the application uses it: categories and collections built
// from the backend's catalogue entries, with the titles to show in an interface locale.
// A localized text is shown only under the exact language tag of the request that gave it.
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "shared/models/locale_code.h"

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <optional>

namespace tavirol {

enum class CollectionFilter { all, recent };

struct DictionaryCategory {
    QString id;       // the slug of `code`
    QString code;     // trimmed; the slug of the title when the backend gave none
    QString titleEn;  // "Other" when empty
    std::optional<QString> localizedTitle;
    std::optional<QString> localizedLanguageTag;

    static DictionaryCategory fromBackend(const QString& code, const QString& title,
                                          std::optional<QString> localizedTitle = std::nullopt,
                                          std::optional<QString> languageTag = std::nullopt);
    QString getLocaleTitle(const LocaleCode& locale) const;
    // {"id", "code", "title_en"}
    Json toJson() const;
    bool operator==(const DictionaryCategory&) const = default;
};

struct DictionaryCollection {
    QString id;  // the backend id in decimal
    std::optional<QString> masterCollectionSlug;
    QString title;
    QString description;
    DictionaryCategory category;
    std::int64_t totalItems = 0;
    std::optional<QString> imageUrl;       // none when empty
    std::optional<QString> imageThumbUrl;  // none when empty
    std::optional<QString> localizedTitle;
    std::optional<QString> localizedDescription;
    std::optional<QString> localizedLanguageTag;

    static DictionaryCollection fromBackendSummary(const BackendCollectionSummaryDto& summary,
                                                   DictionaryCategory category,
                                                   std::optional<QString> languageTag);
    // The localized title for its exact tag, else the title in sentence case.
    QString getLocaleTitle(const LocaleCode& locale) const;
    QString getLocaleDescription(const LocaleCode& locale) const;
    // What a collection tile shows: "id", "title" (in the locale), "count" (never below 0),
    // "imageUrl" and "thumbnailUrl" ("" when none).
    QVariantMap tileVariant(const LocaleCode& locale) const;
    bool operator==(const DictionaryCollection&) const = default;
};

}  // namespace tavirol
