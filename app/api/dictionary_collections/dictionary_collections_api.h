#pragma once
// DictionaryCollectionsApi: the client of the backend's collection endpoints under
// "/api/v1/public/collections": the catalogue of a learned language (titles optionally
// localized into the interface language), the items of one collection by page, and the
// word map. It keeps no state besides the shared public client and caches nothing.
//
// An HTTP failure is logged and passed on unchanged; an answer of the wrong shape is logged
// and thrown as FormatException; a reading failure of an entry (JsonReadException) passes
// without a log line. Logs go to the group "dictionary-collections-api".
#include "api/dictionaries/dictionaries_models.h"
#include "api/public_api/public_api_service.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// The category object of a catalogue entry. "code" and "title" must be text or absent; the
// localized title is read leniently (a wrong type or an empty text is none).
struct BackendCollectionCategoryDto {
    QString code;
    QString title;
    std::optional<QString> localizedTitle;

    static BackendCollectionCategoryDto fromJson(const Json& j);
    bool operator==(const BackendCollectionCategoryDto&) const = default;
};

// One catalogue entry. A wrong type under a number or text key fails the reading; the two
// localized keys never do.
struct BackendCollectionSummaryDto {
    std::int64_t id = 0;
    std::optional<QString> masterCollectionSlug;
    QString title;
    QString description;
    std::int64_t totalItems = 0;
    std::optional<BackendCollectionCategoryDto> category;  // only from a JSON object
    std::optional<QString> imageUrl;
    std::optional<QString> imageThumbUrl;
    std::optional<QString> localizedTitle;
    std::optional<QString> localizedDescription;

    static BackendCollectionSummaryDto fromJson(const Json& j);
    bool operator==(const BackendCollectionSummaryDto&) const = default;
};

struct CollectionCatalogResponse {
    std::vector<BackendCollectionSummaryDto> collections;  // in the order of the answer
    bool operator==(const CollectionCatalogResponse&) const = default;
};

// How long a word map request waits for its answer (milliseconds).
inline constexpr int kWordMapReceiveTimeoutMs = 20 * 1000;

class DictionaryCollectionsApi {
public:
    explicit DictionaryCollectionsApi(std::shared_ptr<PublicApiService> api);
    virtual ~DictionaryCollectionsApi() = default;

    // "ui_language" is sent only with a tag. The answer must be a JSON array; its elements
    // that are not objects are skipped.
    virtual QCoro::Task<CollectionCatalogResponse> getCatalog(QString languageCode,
                                                              std::optional<QString> uiLanguageTag);
    virtual QCoro::Task<LexemeSensesPageResponse> getCollectionItems(std::int64_t collectionId, std::int64_t page,
                                                                     std::int64_t pageSize,
                                                                     QString translationLanguageCode);
    // The answer object unchanged.
    virtual QCoro::Task<Json> getWordMap(QString languageCode, QString translationLanguageCode);

private:
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("dictionary-collections-api")};
};

extern const Pod<DictionaryCollectionsApi> dictionaryCollectionsApiPod;

}  // namespace tavirol
