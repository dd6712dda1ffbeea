#pragma once
// CollectionNotifier: the loaded local word dictionaries (`words`, every entry joined across
// languages on its key) with their load state, the lookups other screens ask of them, and
// the dictionary's words by page (collection pages, the sense search) turned into the
// records the rest of the application shows and stores.
//
// The catalogue side holds the collection catalogue of one learned language (with titles
// localized for one interface tag), its categories and the recently opened collections.
// Catalogue loads with equal keys ("<code>|<tag or en>|<force>") share one request.
//
// The dictionary files are parsed on a worker thread (QtConcurrent) and the finished map is
// swapped in on the interface thread: tens of thousands of rows would otherwise freeze the
// screen for a noticeable time. The worker builds new entry objects from copies of the old
// ones, so a reader holding an entry never sees it change under it. Logs go to the group
// "CollectionNotifier".
#include "api/dictionaries/dictionaries_models.h"
#include "base/di/pod.h"
#include "shared/models/dictionary_collection.h"
#include "services/logger/logger_service.h"
#include "shared/models/dictionary_term.h"
#include "shared/models/explore_collection_word.h"
#include "shared/models/language_pair.h"
#include "shared/models/term_information.h"
#include "shared/services/shared_run.h"
#include "shared/services/term_store_ports.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <map>
#include <utility>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

enum class DictionaryLoadingState { idle, loading, empty, error };

// The loaded dictionary, immutable once built.
struct LoadedDictionary {
    std::vector<DictionaryTermRef> ordered;  // file order of the English dictionary
    QHash<QString, DictionaryTermRef> byKey;
    // Per language data code: the lower-cased translation to the first entry holding it.
    QHash<QString, QHash<QString, DictionaryTermRef>> byTranslation;

    bool empty() const { return ordered.empty(); }
};

// One language's dictionary rows (header dropped) with the locale's canonical code.
struct DictionaryRows {
    QString languageCode;
    std::vector<QStringList> rows;
};

// Builds the next dictionary from the current one: English rows make the entries only when
// `current` is empty; each other language's rows refresh the entries of their keys.
std::shared_ptr<const LoadedDictionary> buildDictionaryWords(const std::shared_ptr<const LoadedDictionary>& current,
                                                           const std::vector<QStringList>& englishRows,
                                                           const std::vector<DictionaryRows>& translations);

struct CollectionWordsPageResult {
    std::vector<ExploreCollectionWordViewData> items;
    bool hasNext = false;
    std::int64_t page = 1;
};

// The items of one dictionary collection by page (the collection catalogue's client).
class CollectionItemsSource {
public:
    virtual ~CollectionItemsSource() = default;
    virtual QCoro::Task<LexemeSensesPageResponse> getCollectionItems(std::int64_t collectionId, std::int64_t page,
                                                                     std::int64_t pageSize, QString languageCode) = 0;
};
// Defaults to the collection catalogue's client.
extern const Pod<CollectionItemsSource> collectionItemsSourcePod;

// What the pick-terms flow and the word of the day ask of the dictionary's words; the
// notifier is the implementation, tests put a fake in place.
class DictionaryWordsSource {
public:
    virtual ~DictionaryWordsSource() = default;
    virtual QCoro::Task<CollectionWordsPageResult> fetchCollectionWordsPage(QString collectionId, std::int64_t pageSize,
                                                                            LanguagePair pair, std::int64_t page,
                                                                            bool force) = 0;
    virtual QCoro::Task<CollectionWordsPageResult> fetchLexemeSenseSearchPage(std::vector<QString> collectionLevels,
                                                                              std::vector<std::int64_t> excludeSenseIds,
                                                                              std::int64_t page, LanguagePair pair) = 0;
    virtual QCoro::Task<CollectionWordsPageResult> fetchOnboardingPicks(std::vector<QString> collectionLevels,
                                                                        std::vector<std::int64_t> excludeSenseIds,
                                                                        std::vector<QString> interests,
                                                                        LanguagePair pair) = 0;
    // Sense id to its record; ids without a usable answer are absent. 1 to 100 positive ids.
    virtual QCoro::Task<std::map<std::int64_t, TermInformation>> fetchSenseInformationBatch(
        LanguagePair pair, std::vector<std::int64_t> senseIds,
        std::optional<std::map<std::int64_t, ExploreCollectionWordViewData>> fallbackItemsBySenseId) = 0;
};
extern const Pod<DictionaryWordsSource> dictionaryWordsSourcePod;  // defaults to the notifier

// The recently opened collections kept in the profile (at most five, oldest first).
class RecentCollectionsStore {
public:
    virtual ~RecentCollectionsStore() = default;
    virtual std::vector<QString> recentCollections() const = 0;
    virtual void addCollectionIdToRecent(QString id) = 0;
};
extern const Pod<RecentCollectionsStore> recentCollectionsStorePod;  // defaults to the profile service

// The interface tag a catalogue is asked for: none for no locale or an English one, else
// the locale's full tag ("pt-BR").
std::optional<QString> catalogUiLanguageTag(const std::optional<LocaleCode>& locale);

namespace CollectionWords {
ExploreCollectionWordViewData mapWordDtoToViewData(const BackendLexemeSenseDto& dto);
TermInformation toTermInformationFromCollectionItem(const ExploreCollectionWordViewData& item,
                                                    const LanguagePair& pair);
// Key "sense_<id>_<backend code>", English text = the item's text, translations: the text
// under the origin's canonical code and the translation under the translation's.
DictionaryTerm toDictionaryTermFromCollectionItem(const ExploreCollectionWordViewData& item, const LanguagePair& pair);
// One sense-details answer as a record, or none when it has neither text nor translation.
std::optional<TermInformation> mapSenseDetailsToTermInformation(const DictionarySenseDetailsResponse& answer,
                                                               const LanguagePair& pair,
                                                               const ExploreCollectionWordViewData* fallback);
// The locale-set key: sorted distinct dictionary keys joined by "|", "__none__" for none.
QString localesKey(const std::vector<LocaleCode>& locales);
}  // namespace CollectionWords

class CollectionNotifier : public QObject, public DictionaryWordsSource, public DictionaryWords {
    Q_OBJECT
public:
    CollectionNotifier();

    // ---- collection catalogue ----
    static constexpr std::size_t kMaxRecentCollections = 5;
    // In catalogue order.
    const std::vector<DictionaryCollection>& collections() const { return collections_; }
    const std::vector<DictionaryCategory>& categories() const { return categories_; }
    std::optional<DictionaryCollection> collectionById(const QString& id) const;
    const std::vector<QString>& recentCollectionIds() const { return recentCollectionIds_; }
    DictionaryLoadingState catalogState() const { return catalogState_; }
    const std::optional<QString>& catalogLanguageCode() const { return catalogLanguageCode_; }
    const std::optional<QString>& catalogUiTag() const { return catalogUiTag_; }
    bool isCatalogHealthy() const { return !categories_.empty() && !collections_.empty(); }
    // Completes when the catalogue of the pair's learned language is held (or the answer was
    // dropped for a later interface language); fails with the load's failure, keeping the
    // catalogue held before.
    QCoro::Task<void> fetchCatalogForPair(LanguagePair pair, bool force = false,
                                          std::optional<LocaleCode> uiLocale = std::nullopt);
    std::vector<DictionaryCollection> filteredCollections(const DictionaryCategory& category,
                                                          CollectionFilter filter) const;
    void addRecentCollection(const DictionaryCollection& collection);
    QCoro::Task<void> restoreRecent();

    // ---- local dictionaries ----
    std::shared_ptr<const LoadedDictionary> words() const { return words_; }
    DictionaryLoadingState wordsState() const { return wordsState_; }
    // Completes when the dictionaries of English and the locales are current and loaded.
    // Overlapping calls for the same set of dictionaries share one run. Without a signed-in
    // user nothing happens.
    QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode> locales) override;
    void warmUpWordsForLocales(std::vector<LocaleCode> locales);
    bool isDictionaryHealthy() const { return !words_->empty(); }
    bool isDictionaryHealthyForPair(const LocaleCode& origin, const LocaleCode& translation) const;
    bool isDictionaryHealthyForPair(const LocaleCode& origin, const LocaleCode& translation) override {
        return std::as_const(*this).isDictionaryHealthyForPair(origin, translation);
    }
    // English: the entry keyed by the slug of the lower-cased text; another language: the
    // first entry whose translation, lower-cased, is the lower-cased text (by index).
    DictionaryTermRef findTermByText(const QString& text, const LocaleCode& locale) const;
    DictionaryTermRef getWordById(const QString& key) const { return words_->byKey.value(key); }
    // Forgets the collection pages and loads the current pair's dictionaries again.
    QCoro::Task<void> forceReloadDictionaries();

    // ---- dictionary words by page ----
    QCoro::Task<CollectionWordsPageResult> fetchCollectionWordsPage(QString collectionId, std::int64_t pageSize,
                                                                    LanguagePair pair, std::int64_t page,
                                                                    bool force) override;
    QCoro::Task<CollectionWordsPageResult> fetchLexemeSenseSearchPage(std::vector<QString> collectionLevels,
                                                                      std::vector<std::int64_t> excludeSenseIds,
                                                                      std::int64_t page, LanguagePair pair) override;
    QCoro::Task<CollectionWordsPageResult> fetchOnboardingPicks(std::vector<QString> collectionLevels,
                                                                std::vector<std::int64_t> excludeSenseIds,
                                                                std::vector<QString> interests,
                                                                LanguagePair pair) override;
    QCoro::Task<std::map<std::int64_t, TermInformation>> fetchSenseInformationBatch(
        LanguagePair pair, std::vector<std::int64_t> senseIds,
        std::optional<std::map<std::int64_t, ExploreCollectionWordViewData>> fallbackItemsBySenseId) override;

signals:
    void changed();

private:
    QCoro::Task<void> runEnsure(std::vector<LocaleCode> locales, QString key, std::shared_ptr<SharedRun> run);
    QCoro::Task<void> loadLocalWordsData(std::vector<std::pair<QString, QString>> translationFiles);
    QCoro::Task<CollectionWordsPageResult> loadCollectionPage(QString collectionId, std::int64_t pageSize,
                                                              std::int64_t page, QString code, QString key,
                                                              std::shared_ptr<SharedRun> run);

    QCoro::Task<void> loadCatalog(QString code, std::optional<QString> tag, QString key, LanguagePair pair,
                                  std::shared_ptr<SharedRun> run);
    void restoreRecentNow();

    std::vector<DictionaryCollection> collections_;
    std::vector<DictionaryCategory> categories_;
    std::vector<QString> recentCollectionIds_;
    QHash<QString, std::shared_ptr<SharedRun>> catalogLoads_;
    std::optional<QString> catalogLanguageCode_;
    std::optional<QString> catalogUiTag_;
    std::optional<LocaleCode> uiLocale_;
    DictionaryLoadingState catalogState_ = DictionaryLoadingState::idle;

    std::shared_ptr<const LoadedDictionary> words_;
    DictionaryLoadingState wordsState_ = DictionaryLoadingState::idle;
    QHash<QString, std::shared_ptr<SharedRun>> wordLoads_;
    QHash<QString, std::shared_ptr<SharedRun>> pageLoads_;
    QHash<QString, CollectionWordsPageResult> pages_;
    DevLogger log_{QStringLiteral("CollectionNotifier")};
};

extern const Pod<CollectionNotifier> collectionProvider;

}  // namespace tavirol
