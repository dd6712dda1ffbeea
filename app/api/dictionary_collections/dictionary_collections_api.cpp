/*
 * Reads the backend's collection endpoints. Each call builds a GET request, hands it to a request
 * helper together with a FamilyCall holding the logger and the two error texts, and turns the JSON
 * that comes back into the caller's type. The fromJson readers convert one object at a time, and
 * getCatalog runs them over the answer's array. Nothing here catches an exception, so whatever a
 * helper or a reader throws reaches the awaiting caller.
 */
#include "api/dictionary_collections/dictionary_collections_api.h"

namespace tavirol {

namespace {

// Has no slash at its end, so each path adds its own: collection 7 gives
// "/api/v1/public/collections/7/items".
const QString kBase = QStringLiteral("/api/v1/public/collections");

// Trimmed text; "" when absent or null; a wrong type fails the reading.
QString trimmedText(const Json& j, const char* key) { return json::stringOr(j, key, QString()).trimmed(); }

// Keeps a present but blank text as an empty string: "  " gives "", not none. lenientText gives
// none for the same input.
std::optional<QString> trimmedOptional(const Json& j, const char* key) {
    auto value = json::optionalString(j, key);
    if (value) return value->trimmed();
    return std::nullopt;
}

// Lenient: none when absent, not text, or empty after trimming.
std::optional<QString> lenientText(const Json& j, const char* key) {
    auto value = json::storedText(j, key);
    if (!value) return std::nullopt;
    const QString t = value->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

}  // namespace

BackendCollectionCategoryDto BackendCollectionCategoryDto::fromJson(const Json& j) {
    BackendCollectionCategoryDto c;
    c.code = trimmedText(j, "code");
    c.title = trimmedText(j, "title");
    c.localizedTitle = lenientText(j, "localized_title");
    return c;
}

BackendCollectionSummaryDto BackendCollectionSummaryDto::fromJson(const Json& j) {
    BackendCollectionSummaryDto s;
    // The fallback keeps an entry without an id: it is read with id 0, not dropped.
    s.id = json::numberTruncOr(j, "id", 0);
    s.masterCollectionSlug = trimmedOptional(j, "master_collection_slug");
    s.title = trimmedText(j, "title");
    s.description = trimmedText(j, "description");
    s.totalItems = json::numberTruncOr(j, "total_items", 0);
    // A category that is null, text or an array leaves the field empty without failing the entry.
    // An empty object still counts as a category, with an empty code and title.
    if (const Json* category = json::member(j, "category"); category && category->is_object())
        s.category = BackendCollectionCategoryDto::fromJson(*category);
    s.imageUrl = trimmedOptional(j, "image_url");
    s.imageThumbUrl = trimmedOptional(j, "image_thumb_url");
    s.localizedTitle = lenientText(j, "localized_title");
    s.localizedDescription = lenientText(j, "localized_description");
    return s;
}

// The lambda looks up the shared public client when it runs, so nothing is captured here.
const Pod<DictionaryCollectionsApi> dictionaryCollectionsApiPod(
    [] { return std::make_shared<DictionaryCollectionsApi>(publicApiServicePod.get()); });

DictionaryCollectionsApi::DictionaryCollectionsApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

// The parameters are taken by value because the coroutine can outlive the caller's strings while
// it is suspended.
QCoro::Task<CollectionCatalogResponse> DictionaryCollectionsApi::getCatalog(QString languageCode,
                                                                            std::optional<QString> uiLanguageTag) {
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("language_code"), languageCode}};
    if (uiLanguageTag) query.emplace_back(QStringLiteral("ui_language"), *uiLanguageTag);
    // Used twice: by the helper through FamilyCall and by the array check below, so both report
    // the same text.
    const QString shape = QStringLiteral("Unexpected collection catalog response shape");
    // requestAny, not requestObject, because the right answer here is an array; its shape is
    // therefore checked in this method.
    QCoro::Task<Json> call = requestAny(*api_, makeRequest("GET", kBase, std::nullopt, std::move(query)),
                                        FamilyCall{log_, QStringLiteral("Failed to fetch collection catalog"), shape});
    const Json answer = co_await std::move(call);
    if (!answer.is_array()) {
        log_.error(shape);
        throw FormatException(shape);
    }
    CollectionCatalogResponse response;
    // An array of entry, null, entry gives two collections. An object with a wrong type in a
    // strict key is not skipped: its exception ends the whole catalogue.
    for (const auto& item : answer)
        if (item.is_object()) response.collections.push_back(BackendCollectionSummaryDto::fromJson(item));
    co_return response;
}

QCoro::Task<LexemeSensesPageResponse> DictionaryCollectionsApi::getCollectionItems(std::int64_t collectionId,
                                                                                   std::int64_t page,
                                                                                   std::int64_t pageSize,
                                                                                   QString translationLanguageCode) {
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("translation_language_code"), translationLanguageCode},
                                                   {QStringLiteral("page"), QString::number(page)},
                                                   {QStringLiteral("page_size"), QString::number(pageSize)}};
    QCoro::Task<Json> call = requestObject(
        *api_,
        makeRequest("GET", kBase + QLatin1Char('/') + QString::number(collectionId) + QStringLiteral("/items"),
                    std::nullopt, std::move(query)),
        FamilyCall{log_, QStringLiteral("Failed to fetch collection items"),
                   QStringLiteral("Unexpected collection items response shape")});
    const Json answer = co_await std::move(call);
    co_return LexemeSensesPageResponse::fromJson(answer);
}

QCoro::Task<Json> DictionaryCollectionsApi::getWordMap(QString languageCode, QString translationLanguageCode) {
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("language_code"), languageCode},
                                                   {QStringLiteral("translation_language_code"), translationLanguageCode}};
    // A word map is large and rarely asked for: it waits 20 s for the answer, not the
    // client's 60 s.
    HttpRequest request = makeRequest("GET", kBase + QStringLiteral("/word-map"), std::nullopt, std::move(query));
    // Replaces only the receive limit, and only for this request. The client restarts that timer
    // with every piece that arrives, so a slow download may take longer than 20 s in all.
    request.receiveTimeoutMs = kWordMapReceiveTimeoutMs;
    QCoro::Task<Json> call = requestObject(
        *api_, std::move(request),
        FamilyCall{log_, QStringLiteral("Failed to fetch word map"), QStringLiteral("Unexpected word map response shape")});
    // Not const, so that co_return can move the large JSON out; a const local would be copied.
    Json answer = co_await std::move(call);
    co_return answer;
}

}  // namespace tavirol
