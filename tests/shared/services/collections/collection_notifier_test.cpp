// The loaded dictionaries (joined entries, lookups, shared runs, failures) and the
// records made of the dictionary's senses.
#include "support/fake_cloud.h"
#include "support/run_task.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/collections/local_files_manager.h"
#include "shared/services/profile_service.h"
#include "shared/services/words_service.h"
#include "api/api_json.h"

#include <QCoreApplication>
#include <algorithm>
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::FakeFileStorage;
using test::runTask;

// Object names are this prefix, the language code and ".csv", for example
// "dictionaries_v2/word_dictionaries/es.csv". The notifier has to ask for the same names to find
// what put() stored.
const QString kFolder = QStringLiteral("dictionaries_v2/word_dictionaries/");

// Runs a real CollectionNotifier and LocalFilesManager over an in-memory cloud storage and a
// temporary directory. Each test starts with an English and a Spanish file in the storage and
// nothing loaded; it signs a user in or out itself.
class CollectionNotifierTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        storage = std::make_shared<FakeFileStorage>();
        fileStoragePod.overrideWith(storage);
        // The directory is worked out when the manager asks for it, through the captured fixture,
        // so the manager must not be used after the fixture is gone.
        localFilesPod.overrideWith(
            std::make_shared<LocalFilesManager>([this] { return path(QStringLiteral("support")); }));
        // Made after the overrides, so that it meets the fakes whether it looks its services up
        // now or later.
        notifier = std::make_shared<CollectionNotifier>();
        // The English file decides which entries exist and in what order. It holds a blank line,
        // and keys that differ from their text, so a mix-up of key and text shows.
        put("en", "key,text,notes\r\n"
                  "house,house,\r\n"
                  "\r\n"
                  "ice-cream,Ice Cream,\r\n"
                  "dont-worry,don't worry,\r\n"
                  "cat,cat,\r\n");
        // The Spanish file covers the joining cases: a quoted field with a comma, the same escape
        // in translation and example, a key that English lacks ("ghost"), and no row for "cat".
        put("es", "key,translation,example\r\n"
                  "house,Casa,La casa es grande.\r\n"
                  "ice-cream,helado,\"Un helado, por favor.\"\r\n"
                  "dont-worry,no te preocupes &#39;ya&#39;,Es &#39;ok&#39;\r\n"
                  "ghost,fantasma,\r\n");
    }
    // Replaces the object for this language. Its time is a minute ahead of the clock, later than
    // any local copy a test has just written, so a second put() stands for a newer file.
    void put(const char* key, const QByteArray& bytes) {
        storage->objects[kFolder + key + ".csv"] = {bytes, Instant::fromMillis(QDateTime::currentMSecsSinceEpoch() + 60'000)};
    }
    std::shared_ptr<FakeFileStorage> storage;
    std::shared_ptr<CollectionNotifier> notifier;
    const LocaleCode es{QStringLiteral("es")};
    const LocaleCode en{QStringLiteral("en")};
};

TEST_F(CollectionNotifierTest, LoadsJoinedEntriesFromCrLfFiles) {
    test::signIn();
    // Only Spanish is asked for, but the English file comes along: the entries are made from its
    // rows and the Spanish ones are joined to them by key.
    runTask(notifier->ensureWordsForLocales({es}));
    EXPECT_EQ(notifier->wordsState(), DictionaryLoadingState::idle);
    const auto words = notifier->words();
    ASSERT_EQ(words->ordered.size(), 4u);  // the blank line and the unknown key "ghost" add nothing
    EXPECT_EQ(words->ordered[1]->key(), "ice-cream");
    const auto house = notifier->getWordById("house");
    ASSERT_TRUE(house);
    EXPECT_EQ(house->getTranslation("es"), "Casa");
    EXPECT_EQ(house->getExampleOfUse("es"), "La casa es grande.");
    EXPECT_EQ(house->getTranslation("en"), "house");
    // The quotes are removed and the comma inside them does not split the field.
    EXPECT_EQ(notifier->getWordById("ice-cream")->getExampleOfUse("es"), "Un helado, por favor.");
    // "&#39;" reads as an apostrophe in translations only.
    EXPECT_EQ(notifier->getWordById("dont-worry")->getTranslation("es"), "no te preocupes 'ya'");
    EXPECT_EQ(notifier->getWordById("dont-worry")->getExampleOfUse("es"), "Es &#39;ok&#39;");
    // An English row without a Spanish partner stays as an entry; it only lacks the translation.
    EXPECT_FALSE(notifier->getWordById("cat")->hasTranslation("es"));
    EXPECT_TRUE(notifier->isDictionaryHealthyForPair(es, en));
    // German was never loaded, so the pair is not healthy although its English half is.
    EXPECT_FALSE(notifier->isDictionaryHealthyForPair(LocaleCode(QStringLiteral("de")), en));
}

TEST_F(CollectionNotifierTest, FindsTermsByTextInEitherLanguage) {
    test::signIn();
    runTask(notifier->ensureWordsForLocales({es}));
    // The search ignores case but keeps to the language asked for: "casa" is found as Spanish and
    // not as English. It compares texts, not keys, so "Ice Cream" leads to "ice-cream", and a
    // translation is matched in its decoded form, with real apostrophes. German has no texts
    // loaded and finds nothing.
    const struct {
        const char* text;
        const char* language;
        const char* key;  // nullptr: none
    } cases[] = {
        {"Ice Cream", "en", "ice-cream"}, {"HOUSE", "en", "house"},  {"casa", "en", nullptr},
        {"CASA", "es", "house"},          {"helado", "es", "ice-cream"}, {"no te preocupes 'ya'", "es", "dont-worry"},
        {"house", "es", nullptr},         {"casa", "de", nullptr},
    };
    for (const auto& c : cases) {
        const auto found = notifier->findTermByText(QString::fromUtf8(c.text), LocaleCode(QString::fromUtf8(c.language)));
        // A missing term becomes an empty string in the first branch, so it fails the comparison
        // instead of being dereferenced.
        if (c.key)
            EXPECT_EQ(found ? found->key() : QString(), c.key) << c.text << " " << c.language;
        else
            EXPECT_FALSE(found) << c.text << " " << c.language;
    }
}

TEST_F(CollectionNotifierTest, WithoutASignedInUserNothingChanges) {
    test::signOut();
    runTask(notifier->ensureWordsForLocales({es}));
    // Being signed out is not an error: the call ends normally, the state stays idle, and the
    // storage is not even asked for metadata.
    EXPECT_EQ(notifier->wordsState(), DictionaryLoadingState::idle);
    EXPECT_FALSE(notifier->isDictionaryHealthy());
    EXPECT_TRUE(storage->calls.isEmpty());
}

TEST_F(CollectionNotifierTest, OverlappingRunsForTheSameDictionariesShareOneRun) {
    test::signIn();
    storage->metadataDelayMs = 5;  // the first run is still checking files when the second asks
    // QCoro tasks start at once, so this run is already waiting for metadata when the next line
    // asks for the same two languages in the other order. The order does not matter, as the set of
    // locales is what identifies a run.
    auto a = notifier->ensureWordsForLocales({es, en});
    auto b = notifier->ensureWordsForLocales({en, es});
    runTask(std::move(a));
    runTask(std::move(b));
    // One download for English and one for Spanish; the second caller only waits for the first
    // one's result.
    EXPECT_EQ(storage->calls.filter("download").size(), 2) << storage->calls.join(", ").toStdString();
    EXPECT_EQ(notifier->words()->ordered.size(), 4u);
}

TEST_F(CollectionNotifierTest, AFailedDownloadKeepsTheLoadedWordsAndTheOldFiles) {
    test::signIn();
    runTask(notifier->ensureWordsForLocales({es}));
    put("es", "key,translation,example\r\n");  // a header only
    // A file without rows counts as a failed load and the error reaches the caller. The words
    // loaded before stay readable, so a bad upload does not empty the dictionary.
    EXPECT_THROW(runTask(notifier->ensureWordsForLocales({es})), AppError);
    EXPECT_EQ(notifier->wordsState(), DictionaryLoadingState::error);
    EXPECT_EQ(notifier->getWordById("house")->getTranslation("es"), "Casa");
    // The next good file refreshes translations of the same entries.
    put("es", "key,translation,example\nhouse,hogar\n");
    runTask(notifier->ensureWordsForLocales({es}));
    EXPECT_EQ(notifier->getWordById("house")->getTranslation("es"), "hogar");
    // The new row has no example field, so the old example is cleared and does not linger beside
    // the new translation.
    EXPECT_EQ(notifier->getWordById("house")->getExampleOfUse("es"), std::nullopt);
}

TEST_F(CollectionNotifierTest, EnglishRowsMakeEntriesOnlyForAnEmptyDictionary) {
    // "b" has no text and is skipped. "a" comes twice: the later text wins, but the entry keeps
    // its first place, so the result is "a" with "uno", then "c".
    const std::vector<QStringList> english{{"a", "one"}, {"b"}, {"a", "uno"}, {"c", "three"}};
    const auto first = buildDictionaryWords(std::make_shared<LoadedDictionary>(), english, {});
    ASSERT_EQ(first->ordered.size(), 2u);
    EXPECT_EQ(first->ordered[0]->englishText(), "uno");  // the later row, in the earlier place
    // The dictionary already has entries, so the English row "d" adds none. The translation is
    // trimmed from " en " to "en", and stored under "nb" it is found as "nn" and "no", as the
    // three codes stand for one Norwegian.
    const auto second = buildDictionaryWords(first, {{"d", "four"}}, {{"nb", {{"a", " en "}}}});
    EXPECT_EQ(second->ordered.size(), 2u);
    EXPECT_EQ(second->byKey.value("a")->getTranslation("nn"), "en");
    // The earlier map's entries are not changed under their readers.
    EXPECT_FALSE(first->byKey.value("a")->hasTranslation("no"));
}

// The key must be equal for equal sets, since it decides whether two runs are the same. Codes are
// normalised first, then sorted and freed of repeats: nb and nn both become no, iw becomes he, and
// the three give "he|no". An empty set has its own word rather than an empty key.
TEST(CollectionWordsTest, LocaleSetKeys) {
    const auto l = [](const char* c) { return LocaleCode(QString::fromUtf8(c)); };
    EXPECT_EQ(CollectionWords::localesKey({}), "__none__");
    EXPECT_EQ(CollectionWords::localesKey({l("es"), l("en")}), "en|es");
    EXPECT_EQ(CollectionWords::localesKey({l("en"), l("es"), l("en")}), "en|es");
    EXPECT_EQ(CollectionWords::localesKey({l("nb"), l("nn"), l("iw")}), "he|no");
}

TEST(CollectionWordsTest, SenseDetailsChooseTheBestExampleAndFallBack) {
    const LanguagePair pair = LanguagePair::fromLanguageCodes("iw", "en");
    DictionarySenseDetailsResponse answer;
    answer.id = 7;
    answer.lemma = "שלום";
    answer.sense.id = 70;
    answer.sense.lexemeTranslations = {" peace ", "hello"};
    // Example 6 wins. Example 5 comes earlier but has an empty last value, 8 is as complete as 6
    // but comes later, and 9 has only spaces for its text.
    answer.sense.examples = {{5, "three", ""}, {6, "four", "4"}, {8, "four again", "4"}, {9, "  ", "blank"}};
    const auto info = CollectionWords::mapSenseDetailsToTermInformation(answer, pair, nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->example, "four");
    EXPECT_EQ(info->dictionaryExampleId, 6);
    // The first translation is used, with its outer spaces removed.
    EXPECT_EQ(info->translation, "peace");
    // The pair was made from the old code "iw"; the record carries the current one, "he".
    EXPECT_EQ(info->language, "he");
    EXPECT_EQ(info->dictionarySenseId, 70);
    EXPECT_EQ(info->dictionaryResultId, 7);

    DictionarySenseDetailsResponse empty;
    empty.sense.id = 3;
    // With no lemma, no translation and no fallback there is nothing to show, so the result is
    // empty rather than a blank record.
    EXPECT_FALSE(CollectionWords::mapSenseDetailsToTermInformation(empty, pair, nullptr));
    ExploreCollectionWordViewData fallback;
    fallback.text = "casa";
    fallback.translation = "house";
    fallback.lexicalCategory = TermLexicalCategory::noun;
    // The same empty answer becomes a record once the collection item supplies the text,
    // translation and category. The example id stays unset, because no example was chosen.
    const auto filled = CollectionWords::mapSenseDetailsToTermInformation(empty, pair, &fallback);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->text, "casa");
    EXPECT_EQ(filled->lexicalCategory, TermLexicalCategory::noun);
    EXPECT_EQ(filled->dictionaryExampleId, std::nullopt);
}

TEST(CollectionWordsTest, CollectionItemsBecomeKeyedDictionaryTerms) {
    ExploreCollectionWordViewData item;
    item.senseId = 42;
    item.text = "perro";
    item.translation = "dog";
    item.lexicalCategory = TermLexicalCategory::noun;
    const auto term = CollectionWords::toDictionaryTermFromCollectionItem(item, LanguagePair::fromLanguageCodes("es", "en"));
    // The key is made from the sense id and the category code, not from the text, so two senses
    // spelled alike stay apart.
    EXPECT_EQ(term.key(), "sense_42_" + TermLexicalCategories::backendCode(TermLexicalCategory::noun));
    // The item's text goes under the first language of the pair and its translation under the
    // second.
    EXPECT_EQ(term.getTranslation("es"), "perro");
    EXPECT_EQ(term.getTranslation("en"), "dog");
    EXPECT_EQ(term.lexicalCategory(), TermLexicalCategory::noun);
}

TEST(CollectionWordsTest, RecordsMadeFromCollectionItemsAndSensesCarryThePresentTime) {
    const Instant now = Instant::fromMillis(1'766'900'000'000);
    // The clock is fixed before any record is made, so that createdAt can be compared exactly.
    clockPod.overrideWith(std::make_shared<ManualClock>(now));
    const LanguagePair pair = LanguagePair::fromLanguageCodes("es", "en");
    ExploreCollectionWordViewData item;
    item.senseId = 42;
    item.text = "perro";
    item.translation = "dog";
    EXPECT_EQ(CollectionWords::toTermInformationFromCollectionItem(item, pair).createdAt, now);
    DictionarySenseDetailsResponse answer;
    answer.lemma = "perro";
    answer.sense.lexemeTranslations = {"dog"};
    EXPECT_EQ(CollectionWords::mapSenseDetailsToTermInformation(answer, pair, nullptr)->createdAt, now);
    // There is no fixture here to tidy up, so the test itself drops the fixed clock before the
    // next test runs.
    PodRegistry::resetAll();
}

// ---- collection pages and sense details ----

class FakeCollectionItems final : public CollectionItemsSource {
public:
    // Notes each request as one line, such as "7 p1 n20" followed by the language code, and
    // answers with a single item. Tests read the parts back by splitting at spaces. The answer
    // always claims a next page, so a result with hasNext false cannot have come from here.
    QCoro::Task<LexemeSensesPageResponse> getCollectionItems(std::int64_t collectionId, std::int64_t page,
                                                             std::int64_t pageSize, QString languageCode) override {
        requests << QStringLiteral("%1 p%2 n%3 %4").arg(collectionId).arg(page).arg(pageSize).arg(languageCode);
        LexemeSensesPageResponse answer;
        BackendLexemeSenseDto item;
        item.senseId = ++answers;  // each answer tells itself apart
        item.text = QStringLiteral("palabra");
        item.lemmaTranslation = QStringLiteral("word");
        answer.items = {item};
        answer.page = page;
        answer.hasNext = true;
        co_return answer;
    }
    QStringList requests;
    int answers = 0;
};

// Runs the notifier over a page source that counts its requests. A result served from memory shows
// in two ways: the count stands still and the sense id is an old one.
class CollectionNotifierPagesTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        test::loadClosedLoopbackEnvironment();  // any client made here points at a closed local port
        items = std::make_shared<FakeCollectionItems>();
        collectionItemsSourcePod.overrideWith(items);
        notifier = std::make_shared<CollectionNotifier>();
    }
    // Keeps the page size at 20, so the tests vary only the collection, the translation language,
    // the page and the force flag.
    CollectionWordsPageResult fetch(const QString& id, const LanguagePair& pair, std::int64_t page = 1, bool force = false) {
        return runTask(notifier->fetchCollectionWordsPage(id, 20, pair, page, force));
    }
    std::shared_ptr<FakeCollectionItems> items;
    std::shared_ptr<CollectionNotifier> notifier;
    // Both pairs learn Spanish and differ only in the translation language, so a key that left
    // that language out would mix up their pages.
    const LanguagePair toEnglish = LanguagePair::fromLanguageCodes("es", "en");
    const LanguagePair toGerman = LanguagePair::fromLanguageCodes("es", "de");
};

// A page is remembered by collection, translation language, page and size: the same page
// comes back without a request, another translation language loads again, and `force`
// loads a remembered page again and replaces it.
TEST_F(CollectionNotifierPagesTest, PagesAreRememberedByTheirKeyUntilForced) {
    // The answers are numbered in order: this load gets sense id 1, the German one 2, page 2 gets
    // 3 and the forced load 4.
    const auto first = fetch("7", toEnglish);
    ASSERT_EQ(items->requests.size(), 1);
    EXPECT_EQ(fetch("7", toEnglish).items.front().senseId, first.items.front().senseId);
    EXPECT_EQ(items->requests.size(), 1) << "a remembered page is not asked for again";

    fetch("7", toGerman);
    fetch("7", toEnglish, 2);
    ASSERT_EQ(items->requests.size(), 3);
    // The fourth part of the noted request is the language code.
    EXPECT_NE(items->requests[1].section(' ', 3), items->requests[0].section(' ', 3)) << "another translation language";
    EXPECT_TRUE(items->requests[2].startsWith("7 p2 n20"));

    const auto forced = fetch("7", toEnglish, 1, true);
    EXPECT_EQ(items->requests.size(), 4);
    EXPECT_NE(forced.items.front().senseId, first.items.front().senseId);
    // The plain request gives sense id 4, not 1, and the count stays at 4: the forced answer took
    // the old page's place.
    EXPECT_EQ(fetch("7", toEnglish).items.front().senseId, forced.items.front().senseId) << "the forced page replaced it";
    EXPECT_EQ(items->requests.size(), 4);
}

TEST_F(CollectionNotifierPagesTest, AnIdThatIsNoNumberGivesAnEmptyLastPageWithoutARequest) {
    // The whole string has to be a number: a leading space or a trailing letter is refused, not
    // trimmed or cut off. The page number asked for, 3, comes back unchanged.
    for (const char* id : {"abc", "", " 7", "7x"}) {
        SCOPED_TRACE(id);
        const auto result = fetch(QString::fromLatin1(id), toEnglish, 3);
        EXPECT_TRUE(result.items.empty());
        EXPECT_FALSE(result.hasNext);
        EXPECT_EQ(result.page, 3);
    }
    EXPECT_TRUE(items->requests.isEmpty()) << items->requests.join(", ").toStdString();
}

// The batch takes 1 to 100 positive ids; anything else fails with an argument error before
// a request is made.
TEST_F(CollectionNotifierPagesTest, TheSenseBatchRefusesBadIdListsBeforeAnyRequest) {
    // The ids 1 to 101 are all positive and distinct, so only their count, one over the limit, can
    // cause the failure.
    std::vector<std::int64_t> tooMany(101);
    for (std::size_t i = 0; i < tooMany.size(); ++i) tooMany[i] = static_cast<std::int64_t>(i) + 1;
    struct Case {
        const char* name;
        std::vector<std::int64_t> ids;
    };
    // The zero stands between two good ids, so a check of only the first or last id would miss it.
    for (const auto& c : {Case{"none", {}}, Case{"101", tooMany}, Case{"a zero", {4, 0, 5}}, Case{"a negative", {-3}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(runTask(notifier->fetchSenseInformationBatch(toEnglish, c.ids, std::nullopt)), ArgumentError);
    }
}

// ---- the collection catalogue ----

class FakeCatalogApi final : public DictionaryCollectionsApi {
public:
    // The base class gets no client; the override below does not need one.
    FakeCatalogApi() : DictionaryCollectionsApi(nullptr) {}
    // The request is noted before the wait, so a test can count loads that are still held at the
    // gate. The fail flag is read after the wait and can therefore still be set while answers are
    // held.
    QCoro::Task<CollectionCatalogResponse> getCatalog(QString languageCode, std::optional<QString> tag) override {
        // A missing tag is written as "-", so "es|-" differs from a request with an empty tag.
        requests.push_back(languageCode + QLatin1Char('|') + tag.value_or(QStringLiteral("-")));
        if (gate) {
            auto open = gate->settle();
            co_await open;
        }
        if (fail) throw FormatException(QStringLiteral("catalogue down"));
        co_return CollectionCatalogResponse(answer);  // a copy: the member stays for the next answer
    }
    QStringList requests;
    CollectionCatalogResponse answer;
    std::shared_ptr<SharedRun> gate;  // answers wait until it finishes
    bool fail = false;
};

// Keeps ids in the order added, without a limit or a check for repeats; trimming the list is left
// to the notifier.
class FakeRecentCollections final : public RecentCollectionsStore {
public:
    std::vector<QString> recentCollections() const override { return ids; }
    void addCollectionIdToRecent(QString id) override { ids.push_back(std::move(id)); }
    std::vector<QString> ids;
};

// Without a category the field stays unset, which is different from a category with an empty code.
BackendCollectionSummaryDto summary(std::int64_t id, std::optional<std::pair<QString, QString>> category) {
    BackendCollectionSummaryDto s;
    s.id = id;
    s.title = QStringLiteral("collection %1").arg(id);
    if (category) s.category = BackendCollectionCategoryDto{category->first, category->second, std::nullopt};
    return s;
}

// Runs tasks side by side until all have ended; gives their failures (null for success).
struct Running {
    // Each flag and error sits in its own allocation, because a running task keeps a raw pointer
    // to it and a growing vector would move plain values. The runners are declared last and so
    // destroyed first, before the places they write to.
    std::vector<std::unique_ptr<bool>> done;
    std::vector<std::unique_ptr<std::exception_ptr>> errors;
    std::vector<QCoro::Task<void>> runners;
    void start(QCoro::Task<void>&& task) {
        done.push_back(std::make_unique<bool>(false));
        errors.push_back(std::make_unique<std::exception_ptr>());
        runners.push_back(test::detail::captureVoid(std::move(task), errors.back().get(), done.back().get()));
    }
    bool allDone() const {
        return std::all_of(done.begin(), done.end(), [](const auto& d) { return *d; });
    }
    // A failed ASSERT leaves only this function; the calling test goes on with its own checks.
    void finish() {
        ASSERT_TRUE(test::waitUntil([&] { return allDone(); })) << "a catalogue load never completed";
    }
};

// Runs the notifier over a fake catalogue and a fake store of recent collections. Tests change the
// answer, the gate or the fail flag between loads and count the noted requests to tell a load from
// a reuse.
class CollectionNotifierCatalogTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        api = std::make_shared<FakeCatalogApi>();
        dictionaryCollectionsApiPod.overrideWith(api);
        recent = std::make_shared<FakeRecentCollections>();
        recentCollectionsStorePod.overrideWith(recent);
        notifier = std::make_shared<CollectionNotifier>();
        // Collections 1 and 4 share a category, 2 has none, and 3 has a title but an empty code.
        api->answer.collections = {summary(1, {{"food", "Food"}}), summary(2, std::nullopt),
                                   summary(3, {{"", "Food & Drink"}}), summary(4, {{"food", "Food"}})};
    }
    std::shared_ptr<FakeCatalogApi> api;
    std::shared_ptr<FakeRecentCollections> recent;
    std::shared_ptr<CollectionNotifier> notifier;
    const LanguagePair pair = LanguagePair::fromLanguageCodes("es", "en");
};

TEST_F(CollectionNotifierCatalogTest, BuildsCategoriesAndSkipsAHealthyReload) {
    runTask(notifier->fetchCatalogForPair(pair));
    EXPECT_EQ(api->requests, QStringList{"es|-"});  // an English or no interface locale: no tag
    EXPECT_EQ(notifier->catalogState(), DictionaryLoadingState::idle);
    ASSERT_EQ(notifier->collections().size(), 4u);
    QStringList categoryIds;
    for (const auto& c : notifier->categories()) categoryIds << c.id;
    // Categories come in order of first use, each once: collection 4 adds nothing. Collection 3
    // has no code, so its id is made from its title, "Food & Drink" giving "food--drink".
    EXPECT_EQ(categoryIds, (QStringList{"food", "other", "food--drink"}));
    const auto uncategorised = *notifier->collectionById("2");
    EXPECT_EQ(uncategorised.category.code, "other");
    EXPECT_EQ(uncategorised.category.titleEn, "Other");
    EXPECT_EQ(uncategorised.localizedLanguageTag, std::nullopt);

    // British English gives no tag, just like the missing locale of the first load, so both stand
    // for the same catalogue.
    runTask(notifier->fetchCatalogForPair(pair, false, LocaleCode(QStringLiteral("en"), QStringLiteral("GB"))));
    EXPECT_EQ(api->requests.size(), 1);  // same language and tag, healthy: nothing sent
    // The learning language is the same, but the new tag would bring other titles, so this loads
    // without being forced.
    runTask(notifier->fetchCatalogForPair(pair, false, LocaleCode(QStringLiteral("pt"), QStringLiteral("BR"))));
    EXPECT_EQ(api->requests.last(), "es|pt-BR");
    EXPECT_EQ(notifier->collections().front().localizedLanguageTag, "pt-BR");

    // An empty answer empties the catalogue; not healthy, so the next request loads again.
    api->answer.collections.clear();
    runTask(notifier->fetchCatalogForPair(pair, true));
    EXPECT_EQ(notifier->catalogState(), DictionaryLoadingState::empty);
    EXPECT_TRUE(notifier->categories().empty());
    runTask(notifier->fetchCatalogForPair(pair));
    // The requests so far: the first load, pt-BR, the forced one that came back empty, and this
    // one.
    EXPECT_EQ(api->requests.size(), 4);
}

TEST_F(CollectionNotifierCatalogTest, ConcurrentLoadsWithOneKeyShareOneRequest) {
    api->gate = std::make_shared<SharedRun>();
    Running running;
    running.start(notifier->fetchCatalogForPair(pair, true));
    running.start(notifier->fetchCatalogForPair(pair, true));
    running.start(notifier->fetchCatalogForPair(pair, false));  // another key: its own request
    // Each task has run up to the gate by now. The two forced calls share a request, and the
    // unforced one does not join them.
    EXPECT_EQ(api->requests.size(), 2);
    EXPECT_EQ(notifier->catalogState(), DictionaryLoadingState::loading);
    // A null error opens the gate as a success, and the held answers go on.
    api->gate->finish(nullptr);
    running.finish();
    EXPECT_EQ(api->requests.size(), 2);
    EXPECT_EQ(notifier->collections().size(), 4u);
}

TEST_F(CollectionNotifierCatalogTest, ADroppedAnswerStillCompletesItsWaitersAndItsEntry) {
    api->gate = std::make_shared<SharedRun>();
    const LocaleCode brazil(QStringLiteral("pt"), QStringLiteral("BR"));
    Running running;
    // The three starts make two requests: the second call names no locale and joins the Brazilian
    // load, the German one goes out on its own.
    running.start(notifier->fetchCatalogForPair(pair, true, brazil));
    running.start(notifier->fetchCatalogForPair(pair, true));  // waits for the same load
    running.start(notifier->fetchCatalogForPair(pair, true, LocaleCode(QStringLiteral("de"))));
    api->gate->finish(nullptr);
    running.finish();
    // An answer dropped in favour of a later request is no failure: its callers finish without an
    // error and do not hang.
    for (const auto& e : running.errors) EXPECT_FALSE(*e);
    EXPECT_EQ(notifier->catalogUiTag(), "de");  // the later request decided
    // The dropped load's key is free again: the same request goes out anew.
    api->gate.reset();
    // This is the third request. If the dropped load had left its entry behind, the call would
    // wait for that old run and send nothing.
    runTask(notifier->fetchCatalogForPair(pair, true, brazil));
    EXPECT_EQ(api->requests.size(), 3);
    EXPECT_EQ(notifier->catalogUiTag(), "pt-BR");
}

TEST_F(CollectionNotifierCatalogTest, AFailureKeepsTheCatalogueAndTheNextRequestLoadsAgain) {
    runTask(notifier->fetchCatalogForPair(pair));
    api->fail = true;
    // The caller gets the original exception, the state turns to error, and the four collections
    // of the first load stay.
    EXPECT_THROW(runTask(notifier->fetchCatalogForPair(pair, true)), FormatException);
    EXPECT_EQ(notifier->catalogState(), DictionaryLoadingState::error);
    EXPECT_EQ(notifier->collections().size(), 4u);
    api->fail = false;
    // Not forced and for the same language and tag, yet it loads: after an error the catalogue no
    // longer counts as healthy.
    runTask(notifier->fetchCatalogForPair(pair));
    EXPECT_EQ(api->requests.size(), 3);
    EXPECT_EQ(notifier->catalogState(), DictionaryLoadingState::idle);
}

TEST_F(CollectionNotifierCatalogTest, AForcedReloadAsksForTheCatalogueAgain) {
    test::loadClosedLoopbackEnvironment();
    // The reload takes no pair, so the first load uses the profile's current one; only then can
    // the two requests be expected to match.
    const LanguagePair current = profileServicePod().currentLanguagePair();
    runTask(notifier->fetchCatalogForPair(current));
    ASSERT_EQ(api->requests.size(), 1);
    runTask(notifier->forceReloadDictionaries());  // healthy, yet asked again
    EXPECT_EQ(api->requests.size(), 2);
    EXPECT_EQ(api->requests.last(), api->requests.first());
    EXPECT_EQ(notifier->catalogState(), DictionaryLoadingState::idle);

    // A failing catalogue fails the reload, once both halves have ended.
    api->fail = true;
    EXPECT_THROW(runTask(notifier->forceReloadDictionaries()), FormatException);
    EXPECT_EQ(notifier->collections().size(), 4u);
}

TEST_F(CollectionNotifierCatalogTest, RecentCollectionsKeepFiveAndFilterByCategory) {
    api->answer.collections.clear();
    // All seven share one category, so the filter by recent use alone decides what is shown below.
    for (int id = 1; id <= 7; ++id) api->answer.collections.push_back(summary(id, {{"food", "Food"}}));
    recent->ids = {QStringLiteral("7")};
    runTask(notifier->fetchCatalogForPair(pair));
    EXPECT_EQ(notifier->recentCollectionIds(), std::vector<QString>{"7"});  // restored from the profile
    // Starting from 7, the list is 7, 1, 2, 3, 4 after four additions. The repeated 2 changes
    // nothing and keeps its place. Adding 5 pushes out 7, and 6 pushes out 1, which leaves 2 to 6.
    for (const char* id : {"1", "2", "3", "4", "2", "5", "6"}) notifier->addRecentCollection(*notifier->collectionById(id));
    EXPECT_EQ(notifier->recentCollectionIds(), (std::vector<QString>{"2", "3", "4", "5", "6"}));
    // Additions also go to the store, so the list can be restored from there.
    EXPECT_EQ(recent->ids.back(), "6");
    const auto food = notifier->categories().front();
    QStringList shown;
    for (const auto& c : notifier->filteredCollections(food, CollectionFilter::recent)) shown << c.id;
    EXPECT_EQ(shown, (QStringList{"2", "3", "4", "5", "6"}));  // catalogue order
    EXPECT_EQ(notifier->filteredCollections(food, CollectionFilter::all).size(), 7u);
    // A category that no collection has gives an empty list, not the unfiltered one.
    EXPECT_TRUE(notifier->filteredCollections(DictionaryCategory::fromBackend("x", "X"), CollectionFilter::all).empty());
}

// English and a missing locale both give no tag, so they share one catalogue request. Other
// locales keep the region or script that tells them apart, as in pt-BR and zh-Hans.
TEST(CollectionCatalogTest, InterfaceTags) {
    EXPECT_EQ(catalogUiLanguageTag(std::nullopt), std::nullopt);
    EXPECT_EQ(catalogUiLanguageTag(LocaleCode(QStringLiteral("en"), QStringLiteral("US"))), std::nullopt);
    EXPECT_EQ(catalogUiLanguageTag(LocaleCode(QStringLiteral("pt"), QStringLiteral("BR"))), "pt-BR");
    EXPECT_EQ(catalogUiLanguageTag(LocaleCode::fromSubtags("zh", "Hans", "")), "zh-Hans");
}

}  // namespace
}  // namespace tavirol
