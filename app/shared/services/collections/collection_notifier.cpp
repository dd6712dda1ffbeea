/*
 * Fetches a catalogue of word collections, keeps the local dictionaries in an in-memory index, and
 * turns backend word answers into view items and term records. Catalogue, dictionary and
 * collection-page loads share one pattern: a string key is looked up among the running loads, a
 * caller that finds one waits on its SharedRun, and otherwise the caller registers a run, loads,
 * removes the key and finishes the run. Dictionary data is replaced as a whole: a worker builds a
 * new LoadedDictionary from the current one, then words_ is swapped. Sense search, onboarding
 * picks and sense details go straight to the API, without cache or sharing.
 */
#include "shared/services/collections/collection_notifier.h"

#include "api/dictionaries/dictionaries_api.h"
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "shared/extensions/string_ext.h"
#include "shared/services/collections/local_files_manager.h"
#include "shared/services/profile_service.h"
#include "shared/services/term_information/dictionary_term_information_mapper.h"
#include "shared/services/words_service.h"
#include "shared/utils/language_data_code.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <set>

namespace tavirol {

const Pod<CollectionNotifier> collectionProvider([] { return std::make_shared<CollectionNotifier>(); });
namespace {
class CollectionsApiItems final : public CollectionItemsSource {
public:
    // Parameters come by value because a coroutine outlives the call expression: its frame owns
    // these copies while the request is suspended, where references to the caller's temporaries
    // would dangle.
    QCoro::Task<LexemeSensesPageResponse> getCollectionItems(std::int64_t collectionId, std::int64_t page,
                                                             std::int64_t pageSize, QString languageCode) override {
        auto call = dictionaryCollectionsApiPod().getCollectionItems(collectionId, page, pageSize, languageCode);
        co_return co_await call;
    }
};
}  // namespace

const Pod<CollectionItemsSource> collectionItemsSourcePod(
    []() -> std::shared_ptr<CollectionItemsSource> { return std::make_shared<CollectionsApiItems>(); });
// Hands out what collectionProvider holds rather than a second notifier, so users of either pod
// share the same page cache and running loads.
const Pod<DictionaryWordsSource> dictionaryWordsSourcePod(
    []() -> std::shared_ptr<DictionaryWordsSource> { return collectionProvider.get(); });

namespace {
// The profile keeps the list; before the profile service exists there is nothing to read.
class ProfileRecentCollections final : public RecentCollectionsStore {
public:
    std::vector<QString> recentCollections() const override {
        return profileServicePod.isCreated() ? profileServicePod().recentCollections() : std::vector<QString>{};
    }
    void addCollectionIdToRecent(QString id) override { profileServicePod().addCollectionIdToRecent(std::move(id)); }
};
}  // namespace

const Pod<RecentCollectionsStore> recentCollectionsStorePod(
    []() -> std::shared_ptr<RecentCollectionsStore> { return std::make_shared<ProfileRecentCollections>(); });

std::optional<QString> catalogUiLanguageTag(const std::optional<LocaleCode>& locale) {
    // Only the language part is compared, so the region plays no role: English with region GB
    // gives none, just as plain English does.
    if (!locale || LocaleCode::canonicalLanguage(locale->languageCode).toLower() == QLatin1String("en"))
        return std::nullopt;
    return LocaleX::fullLanguageCode(*locale);
}

namespace {

const LocaleCode kEnglish(QStringLiteral("en"));

// Turns empty text into no value, so an optional record field stays unset instead of holding "".
// Blanks count as text here; callers trim first where blanks should also mean none.
std::optional<QString> nonEmpty(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Ids start at 1; 0 and negative numbers stand for "no id" and become no value, so they are not
// stored in a record as a dictionary id.
std::optional<std::int64_t> positive(std::int64_t id) {
    if (id < 1) return std::nullopt;
    return id;
}

// English first, then the locales, one per dictionary key (keys that name no file dropped).
std::vector<std::pair<QString, LocaleCode>> dictionaryLocales(const std::vector<LocaleCode>& locales) {
    std::vector<std::pair<QString, LocaleCode>> out;
    std::set<QString> seen;
    // insert reports whether the key was new, so the first locale with a given key is kept. If the
    // caller's list contains English again, its key is already in the set and the file is not
    // checked or read twice.
    auto add = [&](const LocaleCode& locale) {
        const auto key = LocalFilesManager::dictionaryAssetKey(locale);
        if (key && seen.insert(*key).second) out.emplace_back(*key, locale);
    };
    add(kEnglish);
    for (const auto& l : locales) add(l);
    return out;
}

void indexTranslations(LoadedDictionary& words) {
    for (const auto& term : words.ordered) {
        for (auto it = term->translations().cbegin(); it != term->translations().cend(); ++it) {
            auto& index = words.byTranslation[it.key()];
            // Lower-cased because findTermByText lower-cases its query before looking here; both
            // sides must fold case alike or lookups miss.
            const QString text = term->getTranslation(it.key()).value_or(QString()).toLower();
            // QHash::insert would replace an existing value, so the check is what makes the
            // earliest entry win: when two entries share a translation, lookups return the one
            // that comes first in the file.
            if (!index.contains(text)) index.insert(text, term);
        }
    }
}

}  // namespace

std::shared_ptr<const LoadedDictionary> buildDictionaryWords(const std::shared_ptr<const LoadedDictionary>& current,
                                                           const std::vector<QStringList>& englishRows,
                                                           const std::vector<DictionaryRows>& translations) {
    auto next = std::make_shared<LoadedDictionary>();
    // English rows matter only while nothing is loaded. On later loads they are ignored and the
    // entries come from the current dictionary, so their set and order stay the same.
    if ((!current || current->empty()) && !englishRows.empty()) {
        next->ordered = dictionaryTermsFromEnglishRows(englishRows);
    } else if (current) {
        next->ordered.reserve(current->ordered.size());
        // Copied because updateFromCsv below changes entries in place. The copies also carry what
        // earlier loads merged in, so a newly opened language is added to those already present.
        for (const auto& t : current->ordered) next->ordered.push_back(std::make_shared<DictionaryTerm>(*t));
    }
    // byKey shares its pointers with `ordered`, so an update made through the key is seen in both.
    // If a key repeats, insert replaces and the later entry is the one found.
    for (const auto& t : next->ordered) next->byKey.insert(t->key(), t);
    for (const auto& file : translations) {
        for (const auto& row : file.rows) {
            // Skips rows without fields and rows with one empty field. The isEmpty test has to
            // come first, since at(0) requires at least one field.
            if (row.isEmpty() || (row.size() == 1 && row.at(0).isEmpty())) continue;
            // The first column is the entry key. A row with an unknown key is skipped, as
            // translations do not create entries: with no current dictionary and no English rows
            // the result stays empty whatever the other files hold.
            auto term = next->byKey.value(row.at(0));
            if (term) term->updateFromCsv(row, file.languageCode);
        }
    }
    // Has to follow the merging of rows: the index stores the translation text as it is now, and a
    // later update would leave it pointing from outdated text.
    indexTranslations(*next);
    return next;
}

namespace CollectionWords {

// Copies a backend sense into a view item. `definition` is not filled from the DTO and keeps its
// default, so a record made from such an item has no definition of its own to offer.
ExploreCollectionWordViewData mapWordDtoToViewData(const BackendLexemeSenseDto& dto) {
    ExploreCollectionWordViewData v;
    v.senseId = dto.senseId;
    v.prefix = dto.prefix;
    v.postfix = dto.postfix;
    v.transcription = TranscriptionSelector::pickPreferredValue(dto.transcriptions).value_or(QString());
    // The first transcription of type "latin" becomes the transliteration and later ones are
    // ignored; without one the field keeps its default.
    for (const auto& [type, value] : dto.transcriptions)
        if (type == QLatin1String("latin")) {
            v.transliteration = value.trimmed();
            break;
        }
    v.text = dto.text;
    v.translation = dto.lemmaTranslation;
    v.lexicalCategory = TermLexicalCategories::fromString(dto.pos);
    v.image = dto.image;
    return v;
}

// Makes a record from an item already at hand, without a request. Text and translation are copied
// as they are, while a blank prefix or transcription and a sense id below 1 become none. The
// language fields take the pair's languageCode, not the full tag used in requests.
TermInformation toTermInformationFromCollectionItem(const ExploreCollectionWordViewData& item,
                                                    const LanguagePair& pair) {
    TermInformation info;
    info.createdAt = clockPod().now();
    info.language = pair.originLanguage.languageCode;
    info.translationLanguage = pair.translationLanguage.languageCode;
    info.text = item.text;
    info.translation = item.translation;
    info.lexicalCategory = item.lexicalCategory;
    info.definition = item.definition;
    info.prefix = nonEmpty(item.prefix.trimmed());
    info.transcription = nonEmpty(item.transcription.trimmed());
    info.dictionarySenseId = positive(item.senseId);
    if (item.image) {
        info.publicImageAssetId = item.image->assetId;
        info.publicImageFullUrl = item.image->fullUrl;
        info.publicImageThumbUrl = item.image->thumbUrl;
    }
    return info;
}

DictionaryTerm toDictionaryTermFromCollectionItem(const ExploreCollectionWordViewData& item, const LanguagePair& pair) {
    const QString key = QStringLiteral("sense_") + QString::number(item.senseId) + QLatin1Char('_') +
                        TermLexicalCategories::backendCode(item.lexicalCategory);
    QHash<QString, QString> translations;
    translations.insert(pair.originLanguage.languageCode, item.text);
    // insert replaces an existing key, so if both sides of the pair have the same language code
    // the map ends up holding only the translation.
    translations.insert(pair.translationLanguage.languageCode, item.translation);
    return DictionaryTerm(key, item.text, translations);
}

namespace {
// Picks the example to show, or null when no example has text. The pointer refers into the given
// vector and is valid only as long as that vector is alive and unchanged.
const DictionarySenseExample* selectPrimaryExample(const std::vector<DictionarySenseExample>& examples) {
    const DictionarySenseExample* best = nullptr;
    int bestScore = 0;
    for (const auto& e : examples) {
        if (e.text.trimmed().isEmpty()) continue;
        // An id of 1 or more is worth 3 points, no id 1, and a translation adds 1. So id with
        // translation scores 4, id alone 3, translation without id 2, neither 1: an example with
        // an id beats any without one.
        const int score = (e.id >= 1 ? 3 : 1) + (e.translation.trimmed().isEmpty() ? 0 : 1);
        // Strictly greater, so the earlier example wins a tie. The lowest real score is 1, so the
        // first example with text replaces the starting 0.
        if (score > bestScore) {
            best = &e;
            bestScore = score;
        }
    }
    return best;
}
}  // namespace

// Fills a record from the backend's answer first and, field by field, from the fallback item where
// the answer is empty. `fallback` may be null; it supplies text, translation, definition, prefix
// and lexical category, while examples, synonyms and the image come from the answer alone.
std::optional<TermInformation> mapSenseDetailsToTermInformation(const DictionarySenseDetailsResponse& answer,
                                                               const LanguagePair& pair,
                                                               const ExploreCollectionWordViewData* fallback) {
    const auto* example = selectPrimaryExample(answer.sense.examples);
    const auto orFallback = [](const QString& value, const QString& other) { return value.isEmpty() ? other : value; };
    TermInformation info;
    info.createdAt = clockPod().now();
    info.text = orFallback(answer.lemma, fallback ? fallback->text : QString());
    // Only the first translation competes for the main field, and the list may be empty, hence the
    // check before front(). The whole list is kept below as translationAlternatives.
    const QString firstTranslation =
        answer.sense.lexemeTranslations.empty() ? QString() : answer.sense.lexemeTranslations.front().trimmed();
    info.translation = orFallback(firstTranslation, fallback ? fallback->translation : QString());
    info.definition = orFallback(answer.sense.text, fallback ? fallback->definition : QString());
    info.prefix = nonEmpty(orFallback(answer.prefix, fallback ? fallback->prefix : QString()));
    // Tested after the fallback has been applied, so an answer with neither text nor translation
    // still gives a record if the fallback item supplies one of them.
    if (info.text.isEmpty() && info.translation.isEmpty()) return std::nullopt;
    info.language = answer.languageCode.isEmpty() ? pair.originLanguage.languageCode : answer.languageCode;
    info.translationLanguage =
        answer.translationLanguageCode.isEmpty() ? pair.translationLanguage.languageCode : answer.translationLanguageCode;
    // The answer's part of speech decides, then the fallback's category, then unknown.
    info.lexicalCategory = !answer.pos.isEmpty() ? TermLexicalCategories::fromString(answer.pos)
                           : fallback            ? fallback->lexicalCategory
                                                 : TermLexicalCategory::unknown;
    info.example = example ? example->text.trimmed() : QString();
    info.exampleTranslation = example ? nonEmpty(example->translation.trimmed()) : std::nullopt;
    info.synonyms = answer.sense.synonyms;
    info.antonyms = answer.sense.antonyms;
    info.collocations = answer.sense.collocations;
    info.translationAlternatives = answer.sense.lexemeTranslations;
    for (const auto& [type, value] : answer.sense.transcriptions)
        info.transcriptions.push_back(TermTranscription{type.trimmed(), value.trimmed()});
    info.dictionaryResultId = positive(answer.id);
    info.dictionarySenseId = positive(answer.sense.id);
    // The chosen example may have no usable id: with id 0 its text is still stored above, but the
    // example id is left unset.
    info.dictionaryExampleId = example ? positive(example->id) : std::nullopt;
    if (answer.sense.image) {
        info.publicImageAssetId = answer.sense.image->assetId;
        info.publicImageFullUrl = answer.sense.image->fullUrl;
        info.publicImageThumbUrl = answer.sense.image->thumbUrl;
    }
    return info;
}

QString localesKey(const std::vector<LocaleCode>& locales) {
    if (locales.empty()) return QStringLiteral("__none__");
    // The set sorts and removes duplicates, so the same locales in another order, or with one
    // repeated, give the same key and therefore join the same running load. Locales that name no
    // dictionary file add nothing.
    std::set<QString> keys;
    for (const auto& l : locales)
        if (auto k = LocalFilesManager::dictionaryAssetKey(l)) keys.insert(*k);
    return QStringList(keys.begin(), keys.end()).join(QLatin1Char('|'));
}

}  // namespace CollectionWords

// Starts with an empty dictionary rather than null, so lookups and health checks can dereference
// words_ before the first load.
CollectionNotifier::CollectionNotifier() : words_(std::make_shared<LoadedDictionary>()) {}

// ---- collection catalogue ----

std::optional<DictionaryCollection> CollectionNotifier::collectionById(const QString& id) const {
    for (const auto& c : collections_)
        if (c.id == id) return c;
    return std::nullopt;
}

QCoro::Task<void> CollectionNotifier::fetchCatalogForPair(LanguagePair pair, bool force,
                                                          std::optional<LocaleCode> uiLocale) {
    const QString code = LocaleX::fullLanguageCode(pair.originLanguage);
    // A given interface locale is remembered, and calls without one reuse the last. It is stored
    // before the running-load check because a load in flight compares its own tag with this value
    // when its answer arrives.
    if (uiLocale) uiLocale_ = std::move(uiLocale);
    const std::optional<QString> tag = catalogUiLanguageTag(uiLocale_);
    const QString key = code + QLatin1Char('|') + tag.value_or(QStringLiteral("en")) + QLatin1Char('|') +
                        (force ? QStringLiteral("true") : QStringLiteral("false"));
    // Looked up before the held catalogue is considered, so a call made during an equal load waits
    // for its result. `force` is part of the key: a forced call does not join an unforced load.
    if (auto running = catalogLoads_.value(key)) {
        co_await running->wait();
        co_return;
    }
    // The held catalogue is reused only if it is filled, matches language and interface tag, and
    // the last load did not fail. After a failure the old lists are still there, but the error
    // state makes the next call ask again.
    if (!force && isCatalogHealthy() && catalogLanguageCode_ == code && catalogUiTag_ == tag &&
        catalogState_ != DictionaryLoadingState::error)
        co_return;
    catalogState_ = DictionaryLoadingState::loading;
    emit changed();
    auto run = std::make_shared<SharedRun>(key);
    // Registered before loadCatalog is called: a QCoro task starts running at once, and its end
    // removes the key. Inserting afterwards could leave an already finished run in the map.
    catalogLoads_.insert(key, run);
    auto load = loadCatalog(code, tag, key, std::move(pair), run);
    co_await load;
}

QCoro::Task<void> CollectionNotifier::loadCatalog(QString code, std::optional<QString> tag, QString key,
                                                  LanguagePair pair, std::shared_ptr<SharedRun> run) {
    try {
        auto request = dictionaryCollectionsApiPod().getCatalog(code, tag);
        const CollectionCatalogResponse answer = co_await request;
        if (catalogUiLanguageTag(uiLocale_) != tag) {
            // A later request changed the interface language: it decides the catalogue and
            // the state. This load still ends, so its waiters and key are not left behind.
            catalogLoads_.remove(key);
            run->finish(nullptr);
            co_return;
        }
        // Both lists are built aside and moved in together, so an exception while converting
        // leaves the members with the previous catalogue instead of half of a new one.
        std::vector<DictionaryCategory> categories;
        std::vector<DictionaryCollection> collections;
        // Adds a value, or overwrites the one with the same id in its place. A category shared by
        // ten collections is thus listed once, at the position of its first appearance.
        const auto put = [](auto& list, auto value) {
            for (auto& existing : list)
                if (existing.id == value.id) {
                    existing = std::move(value);
                    return;
                }
            list.push_back(std::move(value));
        };
        for (const auto& summary : answer.collections) {
            const auto& c = summary.category;
            auto category = DictionaryCategory::fromBackend(c ? c->code : QStringLiteral("other"),
                                                            c ? c->title : QStringLiteral("Other"),
                                                            c ? c->localizedTitle : std::nullopt, tag);
            // Passed by copy, because the next line moves the same category into its collection.
            put(categories, category);
            put(collections, DictionaryCollection::fromBackendSummary(summary, std::move(category), tag));
        }
        categories_ = std::move(categories);
        collections_ = std::move(collections);
        catalogLanguageCode_ = code;
        catalogUiTag_ = tag;
        catalogState_ = collections_.empty() ? DictionaryLoadingState::empty : DictionaryLoadingState::idle;
        restoreRecentNow();
        // The key is removed before the waiters are released, so one that asks again at once does
        // not find the ended run. The members are already set by then, so waiters read the new
        // catalogue.
        catalogLoads_.remove(key);
        run->finish(nullptr);
        emit changed();
    } catch (const std::exception& e) {
        catalogState_ = DictionaryLoadingState::error;
        log_.error(QStringLiteral("Failed to fetch catalog for pair ") + LanguagePairX::stringValue(pair), LogError(e));
        catalogLoads_.remove(key);
        // The failure goes two ways: through the run for callers that joined this load, and
        // through the rethrow below for the caller that started it.
        run->finish(std::current_exception());
        emit changed();
        throw;
    }
}

// Returns the category's collections in catalogue order. The recent filter only narrows that list
// and does not sort by when a collection was opened; another filter value lets the whole category
// through.
std::vector<DictionaryCollection> CollectionNotifier::filteredCollections(const DictionaryCategory& category,
                                                                          CollectionFilter filter) const {
    std::vector<DictionaryCollection> out;
    for (const auto& c : collections_) {
        if (c.category.id != category.id) continue;
        if (filter == CollectionFilter::recent &&
            std::find(recentCollectionIds_.begin(), recentCollectionIds_.end(), c.id) == recentCollectionIds_.end())
            continue;
        out.push_back(c);
    }
    return out;
}

void CollectionNotifier::addRecentCollection(const DictionaryCollection& collection) {
    recentCollectionsStorePod().addCollectionIdToRecent(collection.id);
    // An id already in the list keeps its place; opening it again does not move it to the end.
    if (std::find(recentCollectionIds_.begin(), recentCollectionIds_.end(), collection.id) == recentCollectionIds_.end())
        recentCollectionIds_.push_back(collection.id);
    // One id is added per call, so dropping one is enough for a list within the limit: with a, b,
    // c, d, e held, adding f leaves b, c, d, e, f.
    if (recentCollectionIds_.size() > kMaxRecentCollections) recentCollectionIds_.erase(recentCollectionIds_.begin());
    emit changed();
}

QCoro::Task<void> CollectionNotifier::restoreRecent() {
    restoreRecentNow();
    co_return;
}

// Replaces the in-memory list with the store's. The loads call it directly, since it has nothing
// to wait for.
void CollectionNotifier::restoreRecentNow() { recentCollectionIds_ = recentCollectionsStorePod().recentCollections(); }

QCoro::Task<void> CollectionNotifier::ensureWordsForLocales(std::vector<LocaleCode> locales) {
    const QString key = CollectionWords::localesKey(locales);
    if (auto running = wordLoads_.value(key)) {
        co_await running->wait();
        co_return;
    }
    // Checked before any state is touched: without a user the words and their state stay as they
    // were, and no run is registered for others to wait on.
    if (!currentUserPod().isSignedIn()) {
        log_.info(QStringLiteral("User is not logged in, skipping ensureWordsForLocales"));
        co_return;
    }
    wordsState_ = DictionaryLoadingState::loading;
    emit changed();
    auto run = std::make_shared<SharedRun>(key);
    wordLoads_.insert(key, run);
    auto work = runEnsure(std::move(locales), key, run);
    co_await work;
}

// Prepares storage, brings the dictionary files up to date, then parses and swaps them in. The
// order matters, as parsing reads the files the checks may have just replaced.
QCoro::Task<void> CollectionNotifier::runEnsure(std::vector<LocaleCode> locales, QString key,
                                                std::shared_ptr<SharedRun> run) {
    try {
        auto files = localFilesPod.get();
        files->ensureStorageReady();
        const auto dictionaries = dictionaryLocales(locales);
        // Every dictionary is checked at once; the step fails with the first failure.
        std::vector<QCoro::Task<void>> checks;
        checks.reserve(dictionaries.size());
        for (const auto& [k, locale] : dictionaries) checks.push_back(files->checkAndUpdateWordDictionary(locale));
        std::exception_ptr firstFailure;
        // A failure is noted instead of leaving the loop, so the remaining checks are awaited too
        // and are not still running when the error is reported. "First" means first in list order,
        // not in time.
        for (auto& check : checks) {
            try {
                co_await check;
            } catch (...) {
                if (!firstFailure) firstFailure = std::current_exception();
            }
        }
        if (firstFailure) std::rethrow_exception(firstFailure);
        std::vector<std::pair<QString, QString>> translationFiles;  // canonical code, path
        // The canonical code is what loadLocalWordsData compares with "en" to tell the English
        // file from the translations.
        for (const auto& [k, locale] : dictionaries)
            translationFiles.emplace_back(LocaleCode::canonicalLanguage(locale.languageCode), files->dictionaryFilePath(k));
        auto load = loadLocalWordsData(std::move(translationFiles));
        co_await load;
        restoreRecentNow();
        wordsState_ = words_->empty() ? DictionaryLoadingState::empty : DictionaryLoadingState::idle;
        wordLoads_.remove(key);
        run->finish(nullptr);
        emit changed();
    } catch (const std::exception& e) {
        wordsState_ = DictionaryLoadingState::error;
        log_.error(QStringLiteral("Failed to ensure words for locales"), LogError(e));
        wordLoads_.remove(key);
        run->finish(std::current_exception());
        emit changed();
        throw;
    }
}

QCoro::Task<void> CollectionNotifier::loadLocalWordsData(std::vector<std::pair<QString, QString>> files) {
    log_.debug(QStringLiteral("Loading local auxiliary CSV words"));
    auto current = words_;
    // The worker gets its own copies of the pointer and the paths and does not capture `this`, so
    // it touches no member of the notifier while the interface thread goes on using words_.
    QFuture<std::shared_ptr<const LoadedDictionary>> parsed = QtConcurrent::run([current, files] {
        std::vector<QStringList> english;
        std::vector<DictionaryRows> translations;
        for (const auto& [code, path] : files) {
            auto rows = LocalFilesManager::readDictionaryRows(path);
            if (code == QLatin1String("en"))
                english = std::move(rows);
            else if (!rows.empty())
                translations.push_back(DictionaryRows{code, std::move(rows)});
        }
        return buildDictionaryWords(current, english, translations);
    });
    auto next = co_await parsed;
    // The replaced map may hold the last references to tens of thousands of entries: it is
    // released on a worker, so that freeing it does not stall the interface thread.
    auto previous = std::exchange(words_, std::move(next));
    // Gives up this coroutine's own reference. While it is held, the count below cannot be 1 for
    // the same dictionary, and the hand-over to a worker would not happen.
    current.reset();
    // Only the last reference is worth handing over. If someone else still holds the old
    // dictionary, dropping `previous` here just lowers the count and the last holder frees the
    // entries.
    if (previous.use_count() == 1) (void)QtConcurrent::run([old = std::move(previous)]() mutable { old.reset(); });
}

// Starts a load without making the caller wait; a failure is logged instead of passed on. The
// notifier must outlive the load, since the coroutine keeps only a raw pointer to it.
void CollectionNotifier::warmUpWordsForLocales(std::vector<LocaleCode> locales) {
    const QString key = CollectionWords::localesKey(locales);
    // Everything is passed as a parameter and nothing captured: parameters are copied into the
    // coroutine frame, whereas captures would live in this temporary lambda, which is gone once
    // the statement ends.
    [](CollectionNotifier* self, std::vector<LocaleCode> l, QString k) -> QCoro::Task<void> {
        try {
            auto run = self->ensureWordsForLocales(std::move(l));
            co_await run;
        } catch (const std::exception& e) {
            self->log_.error(QStringLiteral("Failed to warm up words for locales ") + k, LogError(e));
        }
    }(this, std::move(locales), key);
}

bool CollectionNotifier::isDictionaryHealthyForPair(const LocaleCode& origin, const LocaleCode& translation) const {
    if (words_->empty()) return false;
    const QString a = LocaleCode::canonicalLanguage(origin.languageCode);
    const QString b = LocaleCode::canonicalLanguage(translation.languageCode);
    // English is held in the entry's own text field, so it is tested there instead of among the
    // translations.
    const auto has = [](const DictionaryTerm& t, const QString& code) {
        return code == QLatin1String("en") ? !t.englishText().isEmpty() : t.hasTranslation(code);
    };
    // One entry with both languages is enough. Entries that have only one side do not add up: a
    // word with just the origin and another with just the translation still give false.
    return std::any_of(words_->ordered.begin(), words_->ordered.end(),
                       [&](const DictionaryTermRef& t) { return has(*t, a) && has(*t, b); });
}

DictionaryTermRef CollectionNotifier::findTermByText(const QString& text, const LocaleCode& locale) const {
    const QString lower = text.toLower();
    const QString code = LocaleCode::canonicalLanguage(locale.languageCode);
    if (code == QLatin1String("en")) return words_->byKey.value(StringExt::slugify(lower));
    const auto it = words_->byTranslation.constFind(languageDataCode(code));
    // No index means that language has not been loaded. A loaded language without the text also
    // ends in null, through value() below.
    if (it == words_->byTranslation.cend()) return nullptr;
    return it->value(lower);
}

QCoro::Task<void> CollectionNotifier::forceReloadDictionaries() {
    const LanguagePair pair = profileServicePod().currentLanguagePair();
    // With the cache emptied first, page requests made from here on go to the backend again
    // instead of returning pages held before the reload.
    pages_.clear();
    // Both start at once; the first failure is passed on once both have ended.
    auto words = ensureWordsForLocales({pair.originLanguage, pair.translationLanguage});
    auto catalog = fetchCatalogForPair(pair, true);
    std::exception_ptr failure;
    try {
        co_await words;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await catalog;
    } catch (...) {
        // The words are awaited first, so if both loads fail theirs is the failure reported and
        // the catalogue's is dropped.
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<CollectionWordsPageResult> CollectionNotifier::fetchCollectionWordsPage(QString collectionId,
                                                                                    std::int64_t pageSize,
                                                                                    LanguagePair pair,
                                                                                    std::int64_t page, bool force) {
    const QString code = LocaleX::fullLanguageCode(pair.translationLanguage);
    // Only the translation language is in the key because the request sends no other. Collection
    // 12, page 2, size 20 gives "12|<tag>|2|20"; the page size belongs there since it changes
    // which items a page holds.
    const QString key = collectionId + QLatin1Char('|') + code + QLatin1Char('|') + QString::number(page) +
                        QLatin1Char('|') + QString::number(pageSize);
    // `force` bypasses only the stored page. A forced call still joins a load of the same page
    // that is already running.
    if (!force) {
        if (auto it = pages_.constFind(key); it != pages_.cend()) co_return std::as_const(*it);
    }
    if (auto running = pageLoads_.value(key)) {
        co_await running->wait();
        // The waiter reads the page from the cache, which is why loadCollectionPage has to store
        // it before finishing the run.
        co_return pages_.value(key);
    }
    bool numeric = false;
    collectionId.toLongLong(&numeric);
    // toLongLong accepts surrounding whitespace, so " 12" would pass as a number; the trimmed
    // comparison rejects it. An unusable id gives an empty last page without a request or an
    // error, and nothing is cached.
    if (!numeric || collectionId.trimmed() != collectionId)
        co_return CollectionWordsPageResult{{}, false, page};
    auto run = std::make_shared<SharedRun>(key);
    pageLoads_.insert(key, run);
    auto load = loadCollectionPage(collectionId, pageSize, page, code, key, run);
    co_return co_await load;
}

QCoro::Task<CollectionWordsPageResult> CollectionNotifier::loadCollectionPage(QString collectionId,
                                                                              std::int64_t pageSize,
                                                                              std::int64_t page, QString code,
                                                                              QString key,
                                                                              std::shared_ptr<SharedRun> run) {
    try {
        auto request = collectionItemsSourcePod().getCollectionItems(collectionId.toLongLong(), page, pageSize, code);
        const LexemeSensesPageResponse answer = co_await request;
        CollectionWordsPageResult result{{}, answer.hasNext, answer.page};
        for (const auto& dto : answer.items) result.items.push_back(CollectionWords::mapWordDtoToViewData(dto));
        // Stored before the run is finished, as the waiters take their result from here. On a
        // forced load this overwrites the older page.
        pages_.insert(key, result);
        pageLoads_.remove(key);
        run->finish(nullptr);
        co_return result;
    } catch (const std::exception& e) {
        // A failed load stores nothing: a page cached earlier under this key stays available, and
        // without one the next call sends a new request.
        log_.error(QStringLiteral("Failed to fetch collection words page"), LogError(e));
        pageLoads_.remove(key);
        run->finish(std::current_exception());
        throw;
    }
}

namespace {
// Page number and hasNext are taken from the answer, not from what was requested.
CollectionWordsPageResult pageOf(const LexemeSensesPageResponse& answer) {
    CollectionWordsPageResult result{{}, answer.hasNext, answer.page};
    for (const auto& dto : answer.items) result.items.push_back(CollectionWords::mapWordDtoToViewData(dto));
    return result;
}
}  // namespace

QCoro::Task<CollectionWordsPageResult> CollectionNotifier::fetchLexemeSenseSearchPage(
    std::vector<QString> collectionLevels, std::vector<std::int64_t> excludeSenseIds, std::int64_t page,
    LanguagePair pair) {
    DictionaryLexemeSenseSearchRequest request;
    request.languageCode = LocaleX::fullLanguageCode(pair.originLanguage);
    request.translationLanguageCode = LocaleX::fullLanguageCode(pair.translationLanguage);
    request.page = page;
    // The page size is fixed, so callers advance with `page` alone, and with the sense ids they
    // want left out.
    request.pageSize = 15;
    request.excludeSenseIds = std::move(excludeSenseIds);
    request.collectionLevels = std::move(collectionLevels);
    auto call = dictionariesApiPod().searchLexemeSenses(std::move(request));
    const LexemeSensesPageResponse answer = co_await call;
    co_return pageOf(answer);
}

QCoro::Task<CollectionWordsPageResult> CollectionNotifier::fetchOnboardingPicks(std::vector<QString> collectionLevels,
                                                                                std::vector<std::int64_t> excludeSenseIds,
                                                                                std::vector<QString> interests,
                                                                                LanguagePair pair) {
    DictionaryOnboardingPicksRequest request;
    request.languageCode = LocaleX::fullLanguageCode(pair.originLanguage);
    request.translationLanguageCode = LocaleX::fullLanguageCode(pair.translationLanguage);
    // One request of at most this many picks; the request has no page field, so further picks are
    // asked for by excluding the sense ids already shown.
    request.limit = 18;
    request.collectionLevels = std::move(collectionLevels);
    request.interests = std::move(interests);
    request.excludeSenseIds = std::move(excludeSenseIds);
    auto call = dictionariesApiPod().pickOnboardingSenses(std::move(request));
    const LexemeSensesPageResponse answer = co_await call;
    co_return pageOf(answer);
}

QCoro::Task<std::map<std::int64_t, TermInformation>> CollectionNotifier::fetchSenseInformationBatch(
    LanguagePair pair, std::vector<std::int64_t> senseIds,
    std::optional<std::map<std::int64_t, ExploreCollectionWordViewData>> fallbackItemsBySenseId) {
    // Both argument checks come before the request, so a bad list costs no network call. As this
    // is a coroutine, the error reaches the caller when the task is awaited, not at the call
    // itself.
    if (senseIds.empty() || senseIds.size() > 100)
        throw ArgumentError(QStringLiteral("senseIds size must be between 1 and 100"));
    if (std::any_of(senseIds.begin(), senseIds.end(), [](std::int64_t id) { return id < 1; }))
        throw ArgumentError(QStringLiteral("senseIds must contain only positive values"));
    auto call = dictionariesApiPod().getSenseDetailsBatch(LocaleX::fullLanguageCode(pair.originLanguage), senseIds,
                                                          LocaleX::fullLanguageCode(pair.translationLanguage));
    const auto answers = co_await call;
    std::map<std::int64_t, TermInformation> result;
    for (const auto& answer : answers) {
        const std::int64_t id = answer.sense.id;
        // The result is keyed by sense id, so an answer without a valid one has no place in it.
        if (id < 1) continue;
        const ExploreCollectionWordViewData* fallback = nullptr;
        // The pointer refers into the map held in this coroutine's frame, so it remains valid
        // while the answer is mapped. Ids without a fallback item pass null.
        if (fallbackItemsBySenseId)
            if (auto it = fallbackItemsBySenseId->find(id); it != fallbackItemsBySenseId->end()) fallback = &it->second;
        // If two answers carry the same sense id, the later one replaces the earlier. The result
        // can be smaller than the request: three ids with one unusable answer give two records, so
        // callers must look ids up and not count on them.
        if (auto info = CollectionWords::mapSenseDetailsToTermInformation(answer, pair, fallback))
            result.insert_or_assign(id, std::move(*info));
    }
    co_return result;
}

}  // namespace tavirol
