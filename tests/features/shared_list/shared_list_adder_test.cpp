// Adding another user's shared words over the real database: dictionary details in
// batches of 100, existing terms filed but not counted, a signed-out user filing nothing,
// and the word list found by the list's code or made under a name no list has.
#include "../../shared/term_store_test_base.h"
#include "features/shared_list/data/shared_list_adder.h"
#include "features/shared_list/deck_creator.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/collections/collection_notifier.h"
#include "support/empty_dictionary_words_source.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// The source stands in for the dictionary and notes how many senses are asked for per call, which
// makes the batching visible to the tests.
class RecordingSenseBatches final : public EmptyDictionaryWordsSource {
public:
    std::vector<std::size_t> batchSizes;
    bool fail = false;
    QCoro::Task<std::map<std::int64_t, TermInformation>> fetchSenseInformationBatch(
        LanguagePair pair, std::vector<std::int64_t> ids, std::optional<std::map<std::int64_t, ExploreCollectionWordViewData>>) override {
        // The size is noted before a possible failure, so a failed call counts as well.
        batchSizes.push_back(ids.size());
        if (fail) throw AppError(QStringLiteral("dictionary down"));
        std::map<std::int64_t, TermInformation> out;
        for (auto id : ids) {
            TermInformation info;
            info.language = pair.originLanguage.languageCode;
            info.translationLanguage = pair.translationLanguage.languageCode;
            info.text = QStringLiteral("word%1").arg(id);
            // This text differs from both translations that `dictionaryWord` sets, so a saved term
            // shows which source its translation came from.
            info.translation = QStringLiteral("dictionary %1").arg(id);
            info.example = QStringLiteral("dictionary example");
            info.exampleTranslation = QStringLiteral("ejemplo");
            info.dictionarySenseId = id;
            // For sense 3 the result id is 9003, so sense and result ids cannot be mistaken for
            // each other in these tests.
            info.dictionaryResultId = 9000 + id;
            out.emplace(id, info);
        }
        co_return out;
    }
};

class SharedListAdderTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        english = storeCourse("en-US_es-ES", "u1");
        UserPreference p{QStringLiteral("u1")};
        p.currentLearningCourseKey = english.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        // The preference is stored before the user change is handled, so the current course is
        // already named at that moment.
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        batches = std::make_shared<RecordingSenseBatches>();
        dictionaryWordsSourcePod.overrideWith(batches);
        // Adding reports an event to the backend, and this gives that request an answer.
        backend.script("POST", "/api/v1/public/shared-lists/deck2345/events", ScriptedAnswer::json(Json::object()));
    }
    void TearDown() override {
        myOwnListsProvider.overrideWith(nullptr);
        TermStoreTest::TearDown();
    }
    void loadDeck() { run(wordsServicePod().loadDeckForCourse(english, true)); }
    // The code is the same for all lists made here, so two calls with different titles still mean
    // the same shared list. The owner translates into German while the course translates into
    // Spanish, so the owner's translation is not in the reader's language.
    static SharedList list(const QString& title, std::vector<SharedListWord> words, bool own = false) {
        SharedList l;
        l.code = QStringLiteral("deck2345");
        l.title = title;
        l.isOwn = own;
        l.learningLanguageCode = QStringLiteral("en");
        l.translationLanguageCode = QStringLiteral("de");
        l.words = std::move(words);
        return l;
    }
    // "Wort" is the owner's translation and "palabra" the dictionary's for the reader. For sense 3
    // that makes "Wort3" and "palabra3".
    static SharedListWord dictionaryWord(std::int64_t senseId) {
        SharedListWord w;
        w.text = QStringLiteral("word%1").arg(senseId);
        w.translation = QStringLiteral("Wort%1").arg(senseId);
        w.senseId = senseId;
        w.dictionary = SharedListDictionaryWord{QStringLiteral("palabra%1").arg(senseId), std::nullopt};
        return w;
    }
    // Lists are found by the source id that adding stores, not by name. The links are loaded for
    // the matches so that a test can look at their words.
    std::vector<WordList> listsWithCode() {
        std::vector<WordList> out;
        for (auto l : db().collection<WordList>().where().findAll())
            if (l.sourceId == QStringLiteral("deck2345")) {
                WordListLinks::load(db(), l);
                out.push_back(l);
            }
        return out;
    }
    // The backend keeps other requests too, so both the path and the word "added" in the body have
    // to match.
    int addedEvents() {
        int n = 0;
        for (const auto& r : backend.requests())
            if (r.path == "/api/v1/public/shared-lists/deck2345/events" && r.body.find("added") != std::string::npos) ++n;
        return n;
    }

    LearningCourse english;
    std::shared_ptr<RecordingSenseBatches> batches;
};

TEST_F(SharedListAdderTest, NewWordsAreDetailedInBatchesOfAHundredAndFiled) {
    loadDeck();
    std::vector<SharedListWord> words;
    for (int i = 1; i <= 250; ++i) words.push_back(dictionaryWord(i));
    words.push_back(dictionaryWord(7));  // the same sense twice is asked once
    const int added = run(sharedListAdderProvider().add(list(QStringLiteral("Fruit"), words), words));
    // The input has 251 entries but 250 different senses, and 100 + 100 + 50 shows that the
    // repeated sense 7 was removed before the batches were cut.
    EXPECT_EQ(batches->batchSizes, (std::vector<std::size_t>{100, 100, 50}));
    // The lower bound leaves open how the repeated word is counted.
    EXPECT_GE(added, 250);
    const auto filed = listsWithCode();
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0].wordListName, "Fruit");
    EXPECT_EQ(filed[0].source, WordListSource::publicDeck);
    EXPECT_GE(filed[0].words.size(), 250u);
    // With details: the reader's dictionary translation, the owner's example replaced
    // theirs and dropped its translation, the lexeme from the details.
    const auto saved = run(wordsServicePod().getTermByRemoteSenseId(3));
    ASSERT_TRUE(saved);
    // "palabra3" is the translation on the shared word itself. It wins over the owner's "Wort3"
    // and over "dictionary 3" from the fetched details.
    EXPECT_EQ(saved->information->translation, "palabra3");
    // The event may reach the backend after adding has returned, so it is waited for.
    EXPECT_TRUE(waitUntil([&] { return addedEvents() == 1; }));
}

TEST_F(SharedListAdderTest, ExistingWordsAreFiledButNotCounted) {
    // The term is stored before the deck is loaded, so the loaded deck already contains it when
    // the shared word is compared.
    const WordIsar apple = storeTerm(english, "apple", "Apfel");
    loadDeck();
    SharedListWord w;
    w.text = QStringLiteral("apple");
    w.translation = QStringLiteral("Apfel");
    const int added = run(sharedListAdderProvider().add(list(QStringLiteral("Fruit"), {w}), {w}));
    EXPECT_EQ(added, 0);
    // The word has no sense id and is already in the deck, so there is nothing to ask the
    // dictionary for.
    EXPECT_TRUE(batches->batchSizes.empty());
    const auto filed = listsWithCode();
    ASSERT_EQ(filed.size(), 1u);
    ASSERT_EQ(filed[0].words.size(), 1u);
    // The list links the stored term itself; a copy would have another id.
    EXPECT_EQ(filed[0].words[0].id, apple.id);
    // The event is sent although the count of new words is 0.
    EXPECT_TRUE(waitUntil([&] { return addedEvents() == 1; }));
}

TEST_F(SharedListAdderTest, SignedOutFailsAndFilesNothing) {
    loadDeck();
    // The deck was loaded while the user was still there, so the missing user alone makes the
    // adding fail.
    currentUserPod().signOut();
    const std::vector<SharedListWord> words{dictionaryWord(5)};
    try {
        run(sharedListAdderProvider().add(list(QStringLiteral("Fruit"), words), words));
        // This is reached only if adding returns normally. The test then fails here instead of
        // passing without having seen the exception.
        ADD_FAILURE() << "adding without a user succeeded";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Shared words were not saved");
    }
    // Filing must not happen before the save has succeeded, or a failed adding would leave an
    // empty list behind.
    EXPECT_TRUE(listsWithCode().empty());
    EXPECT_EQ(addedEvents(), 0);
}

TEST_F(SharedListAdderTest, AnotherUsersTitleNeverMergesIntoAnUnrelatedList) {
    loadDeck();
    // This list has the same name but no source code, so it does not belong to the shared list.
    const WordList mine = run(deckCreatorProvider().create(QStringLiteral("Fruit"), {}));
    SharedListWord w;
    w.text = QStringLiteral("pear");
    w.translation = QStringLiteral("Birne");
    run(sharedListAdderProvider().add(list(QStringLiteral(" fruit "), {w}), {w}));
    auto filed = listsWithCode();
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_NE(filed[0].id, mine.id);
    // The title is trimmed to "fruit" and compared without regard to case. "Fruit" is taken, so
    // the second candidate is used, which keeps the title's own lower case.
    EXPECT_EQ(filed[0].wordListName, "fruit 2");
    // The first event has to have arrived before the next adding, so that the final count of 1
    // refers to this one.
    ASSERT_TRUE(waitUntil([&] { return addedEvents() == 1; }));
    // The same code later goes to that list again; an own list records no event.
    SharedListWord plum;
    plum.text = QStringLiteral("plum");
    plum.translation = QStringLiteral("Pflaume");
    run(sharedListAdderProvider().add(list(QStringLiteral("Fruit"), {plum}, true), {plum}));
    filed = listsWithCode();
    ASSERT_EQ(filed.size(), 1u);
    // Pear and plum are together because the code decides. The list is found although its name
    // "fruit 2" differs from the title "Fruit" given this time.
    EXPECT_EQ(filed[0].words.size(), 2u);
    EXPECT_EQ(addedEvents(), 1);

    // Names made from titles: cut, reserved and empty ones.
    EXPECT_EQ(SharedListRules::listNameCandidate(QStringLiteral("  "), 1), "Shared deck");
    EXPECT_EQ(SharedListRules::listNameCandidate(QStringLiteral("favorites"), 1), "Shared deck");
    EXPECT_EQ(SharedListRules::listNameCandidate(QString(30, QLatin1Char('a')), 1), QString(25, QLatin1Char('a')));
    // A name has at most 25 characters including the number. " 2" takes two of them, so the title
    // is cut to 23, and 23 + 2 = 25.
    EXPECT_EQ(SharedListRules::listNameCandidate(QString(30, QLatin1Char('a')), 2), QString(23, QLatin1Char('a')) + " 2");
}

TEST(SharedListRulesTest, LanguagesTranslationsAndTexts) {
    using namespace SharedListRules;
    // Only the part before the separator counts, and both a hyphen and an underscore separate.
    // Region and script are ignored, so the two forms of Chinese are one language here.
    EXPECT_TRUE(isSameLanguage("pt-BR", "pt_pt"));
    EXPECT_TRUE(isSameLanguage("zh-Hans", "zh-Hant"));
    EXPECT_TRUE(isSameLanguage("", ""));
    EXPECT_FALSE(isSameLanguage("en", "es"));
    SharedListWord w;
    w.translation = QStringLiteral("owner");
    w.dictionary = SharedListDictionaryWord{QStringLiteral("  "), std::nullopt};
    // With one language on both sides the owner's text is kept. Otherwise the dictionary comes
    // first, then the reader's translation, then the owner's. Blank texts are skipped and the
    // chosen one is trimmed, as the following steps show one by one.
    EXPECT_EQ(readerTranslation(w, "es-ES", "es"), "owner");  // same language keeps the owner's
    EXPECT_EQ(readerTranslation(w, "de", "es"), "owner");     // blank dictionary, no reader translation
    w.readerTranslation = QStringLiteral(" lector ");
    EXPECT_EQ(readerTranslation(w, "de", "es"), "lector");
    w.dictionary->translation = QStringLiteral("dicc");
    EXPECT_EQ(readerTranslation(w, "de", "es"), "dicc");

    // No details: no remote ids even with ids on the word.
    w.senseId = 4;
    w.lexemeId = 8;
    const LanguagePair pair = LanguagePair::fromString(QStringLiteral("en-US_es-ES"));
    // The map is empty, so sense 4 has no details. The ids on the word alone are not taken over as
    // remote ids.
    const TermSaveItem plain = sharedWordDraft(w, {}, "de", pair);
    EXPECT_EQ(plain.remoteSenseId, std::nullopt);
    EXPECT_EQ(plain.remoteLexemeId, std::nullopt);
    EXPECT_EQ(plain.termInfo.translation, "dicc");
    // With details: a replaced example clears its translation and id; the lexeme falls back.
    TermInformation info;
    info.example = QStringLiteral("theirs");
    info.exampleTranslation = QStringLiteral("suyo");
    info.dictionaryExampleId = 3;
    info.dictionaryResultId = 77;
    // Without a lexeme id on the word, the result id 77 from the details is used in its place.
    w.lexemeId.reset();
    w.example = QStringLiteral(" mine ");
    const TermSaveItem detailed = sharedWordDraft(w, {{4, info}}, "de", pair);
    EXPECT_EQ(detailed.remoteSenseId, 4);
    EXPECT_EQ(detailed.remoteLexemeId, 77);
    EXPECT_EQ(detailed.termInfo.example, "mine");
    // "suyo" and example id 3 belong to the replaced sentence. Kept beside "mine", they would
    // describe a different example.
    EXPECT_EQ(detailed.termInfo.exampleTranslation, std::nullopt);
    EXPECT_EQ(detailed.termInfo.dictionaryExampleId, std::nullopt);
    // The default size is 100, so 250 items make parts of 100, 100 and 50, and an empty input
    // makes no parts.
    EXPECT_EQ(chunked(std::vector<int>(250)).size(), 3u);
    EXPECT_TRUE(chunked(std::vector<int>{}).empty());
}

TEST(SharedListRulesTest, DraftsOfSharedWordsCarryThePresentTime) {
    const Instant now = Instant::fromMillis(1'766'900'000'000);
    // The clock stands still, so the time on a draft can be compared exactly with `now`.
    clockPod.overrideWith(std::make_shared<ManualClock>(now));
    const LanguagePair pair = LanguagePair::fromString(QStringLiteral("en-US_es-ES"));
    SharedListWord word;
    word.text = QStringLiteral("dog");
    word.translation = QStringLiteral("perro");
    word.senseId = 4;
    EXPECT_EQ(SharedListRules::sharedWordDraft(word, {}, "es", pair).termInfo.createdAt, now);
    TermInformation fetched;  // details fetched earlier do not date the new record
    fetched.createdAt = Instant::fromMillis(5);
    // The fetched details carry a time of 5 ms, which must be overwritten with the present one.
    EXPECT_EQ(SharedListRules::sharedWordDraft(word, {{4, fetched}}, "es", pair).termInfo.createdAt, now);
    // This test has no fixture to clean up after it, so it drops the clock override itself.
    PodRegistry::resetAll();
}

}  // namespace
}  // namespace tavirol::test
