#pragma once
// WordMapRepository: the word-lands map of a language pair, from the backend, kept in one
// file per pair under "<application support>/word_map/" for a day.
//
// load: the cached map when there is one with words (a cache a day old or older is
// returned and refreshed in the background; one dated more than five minutes ahead of the
// clock counts as old too, so a clock that was wrong once does not pin a map forever),
// else a fresh one. refresh: always asks the backend; a map with words is written to the
// cache ({"saved_at": local milliseconds, "map": the object as sent}), an empty one never.
// Logs go to "word_map_repository".
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "base/di/pod.h"
#include "base/di/pod_family.h"
#include "base/time/instant.h"
#include "features/word_map/data/word_map_data.h"
#include "services/logger/logger_service.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace tavirol {

// A pair by its two full language tags.
struct WordMapKey {
    QString languageCode;
    QString translationLanguageCode;
    bool operator==(const WordMapKey&) const = default;
    bool operator<(const WordMapKey& o) const {
        return std::tie(languageCode, translationLanguageCode) < std::tie(o.languageCode, o.translationLanguageCode);
    }
};

class WordMapRepository {
public:
    // `supportFolder` gives the application-support folder, `now` the time.
    WordMapRepository(std::shared_ptr<DictionaryCollectionsApi> api, std::function<QString()> supportFolder,
                      std::function<Instant()> now);
    virtual ~WordMapRepository() = default;

    virtual QCoro::Task<WordMapDataRef> load(WordMapKey key);
    virtual QCoro::Task<WordMapDataRef> refresh(WordMapKey key);

    // "<support>/word_map/<pair name>.json"
    QString cacheFile(const WordMapKey& key) const;
    // The language code, "__" and the translation code, each character outside
    // A-Z, a-z, 0-9, "_" and "-" replaced by "_".
    static QString pairName(const WordMapKey& key);

    // How old a cache may get before it is refreshed, and how far ahead of the clock a
    // "saved_at" may lie before it is distrusted.
    static constexpr std::int64_t kFreshMicros = Instant::kMicrosPerDay;
    static constexpr std::int64_t kFutureSlackMicros = 5 * Instant::kMicrosPerMinute;

private:
    struct Cached {
        WordMapDataRef map;
        Instant savedAt;
    };
    std::optional<Cached> readCache(const WordMapKey& key) const;
    void writeCache(const WordMapKey& key, const Json& map) const;
    QCoro::Task<void> refreshInBackground(WordMapKey key);

    std::shared_ptr<DictionaryCollectionsApi> api_;
    std::function<QString()> supportFolder_;
    std::function<Instant()> now_;
    DevLogger log_{QStringLiteral("word_map_repository")};
};

extern const Pod<WordMapRepository> wordMapRepositoryProvider;

// The map of each pair, loaded at most once a run and kept for the whole run (a failure
// too, until the next run).
extern const FuturePodFamily<WordMapKey, WordMapDataRef> wordMapProvider;

}  // namespace tavirol
