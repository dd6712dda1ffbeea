// The development backend's dictionary family, reached through the application's own
// dictionary client: the backend started on a free loopback port with a folder of its own.
#include "api/dictionaries/dictionaries_api.h"
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "api/public_api/public_api_service.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "dev_backend_process.h"

#include <QSet>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class DevBackendDictionaryTest : public DevBackendProcessTest {};

TEST_F(DevBackendDictionaryTest, LooksUpWordsWithSensesAndRefusesUnknownOnes) {
    const auto dog = runTask(dictionariesApiPod().lookup("dog", "en-US", "es-ES"));
    ASSERT_FALSE(dog.results.empty());
    EXPECT_FALSE(dog.validationError);
    const auto& noun = dog.results.front();
    EXPECT_EQ(noun.lemma, "dog");
    EXPECT_EQ(noun.posCode, "noun");
    ASSERT_FALSE(noun.senses.empty());
    const auto& first = noun.senses.front();
    EXPECT_FALSE(first.text.isEmpty());
    EXPECT_EQ(first.lexemeTranslations.front(), "perro");
    EXPECT_FALSE(first.transcriptions.empty());
    EXPECT_FALSE(first.examples.empty());

    const auto none = runTask(dictionariesApiPod().lookup("blorptastic", "en-US", "es-ES"));
    EXPECT_TRUE(none.results.empty());
    ASSERT_TRUE(none.validationError);
    EXPECT_TRUE(none.validationError->isWordNotFound());

    const auto reverse = runTask(dictionariesApiPod().reverseLookup("perro", "en-US", "es-ES"));
    ASSERT_FALSE(reverse.results.empty());
    EXPECT_EQ(reverse.results.front().lemma, "dog");

    const auto details = runTask(dictionariesApiPod().getSenseDetails("en-US", first.id, "es-ES"));
    EXPECT_EQ(details.lemma, "dog");
    EXPECT_EQ(details.sense.id, first.id);
}

TEST_F(DevBackendDictionaryTest, CommonWordsGiveTheTranslationOfTheirOwnFirstSense) {
    // The first translation of the first sense, as the add-term screen shows it: the
    // headword's own entry, never that of a phrase made from it, with its spaces kept.
    const std::pair<const char*, const char*> cases[] = {
        {"water", "agua"}, {"book", "libro"}, {"apple", "manzana"},
        {"house", "casa"}, {"dog", "perro"}, {"around", "alrededor de, en torno de"},
    };
    for (const auto& [word, translation] : cases) {
        SCOPED_TRACE(word);
        const auto answer = runTask(dictionariesApiPod().lookup(QString::fromUtf8(word), "en-US", "es-ES"));
        ASSERT_FALSE(answer.results.empty());
        ASSERT_FALSE(answer.results.front().senses.empty());
        const auto& first = answer.results.front().senses.front();
        ASSERT_FALSE(first.lexemeTranslations.empty());
        EXPECT_EQ(first.lexemeTranslations.front(), QString::fromUtf8(translation));
    }
}

TEST_F(DevBackendDictionaryTest, ProgressiveLookupContinuesToTheFullAnswer) {
    const auto initial = runTask(dictionariesApiPod().lookupInitialV2("dog", "en-US", "es-ES"));
    ASSERT_TRUE(initial.continuation && initial.continuation->required && initial.continuation->token);
    for (const auto& r : initial.results) EXPECT_LE(r.senses.size(), 1u);
    const auto full = runTask(dictionariesApiPod().lookupCompleteV2(*initial.continuation->token));
    EXPECT_EQ(full.results, runTask(dictionariesApiPod().lookup("dog", "en-US", "es-ES")).results);
    EXPECT_FALSE(full.continuation->required);

    const auto page = runTask(dictionariesApiPod().searchLexemeSenses(
        {.languageCode = "en-US", .translationLanguageCode = "es-ES", .page = 2, .pageSize = 15}));
    EXPECT_EQ(page.items.size(), 15u);
    EXPECT_TRUE(page.hasNext);
    const auto spelled = runTask(dictionariesApiPod().respell({{"dog", "/dɔg/"}, {"dog", ""}}, "en", "es"));
    EXPECT_EQ(spelled, (std::vector<QString>{"dog", ""}));
}

TEST_F(DevBackendDictionaryTest, SenseSearchServesTheAskedDirectionWithNoWordTwice) {
    // A learner of Spanish from English gets Spanish words with English translations, and
    // the English learner the reverse; every page of either holds each headword once.
    struct Case {
        const char* learned;
        const char* own;
        const char* word;         // a headword the search must hold
        const char* translation;  // and its translation
    };
    const Case cases[] = {{"en-US", "es-ES", "dog", "perro"}, {"es-ES", "en-US", "perro", "dog"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.learned);
        QSet<QString> seen;
        QString translationOfWord;
        std::int64_t senseOfWord = 0;
        bool more = true;
        for (std::int64_t page = 1; more; ++page) {
            ASSERT_LT(page, 100);
            const auto answer = runTask(dictionariesApiPod().searchLexemeSenses(
                {.languageCode = c.learned, .translationLanguageCode = c.own, .page = page, .pageSize = 15}));
            for (const auto& item : answer.items) {
                EXPECT_FALSE(seen.contains(item.text.toLower())) << item.text.toStdString();
                seen.insert(item.text.toLower());
                if (item.text == QString::fromUtf8(c.word)) {
                    translationOfWord = item.lemmaTranslation;
                    senseOfWord = item.senseId;
                }
            }
            more = answer.hasNext;
        }
        EXPECT_EQ(translationOfWord, QString::fromUtf8(c.translation));
        ASSERT_GT(senseOfWord, 0);
        // Saving a picked word reads its details in the same direction.
        const auto details = runTask(dictionariesApiPod().getSenseDetailsBatch(c.learned, {senseOfWord}, c.own));
        ASSERT_EQ(details.size(), 1u);
        EXPECT_EQ(details.front().lemma, QString::fromUtf8(c.word));
        ASSERT_FALSE(details.front().sense.lexemeTranslations.empty());
        EXPECT_TRUE(details.front().sense.lexemeTranslations.front().startsWith(QString::fromUtf8(c.translation)));

        const auto picks = runTask(dictionariesApiPod().pickOnboardingSenses(
            {.languageCode = c.learned, .translationLanguageCode = c.own, .limit = 18}));
        ASSERT_EQ(picks.items.size(), 18u);
        for (const auto& item : picks.items) EXPECT_TRUE(seen.contains(item.text.toLower()));
    }
    // A pair the dictionary does not hold gets nothing rather than words of another language.
    const auto german = runTask(dictionariesApiPod().searchLexemeSenses(
        {.languageCode = "de-DE", .translationLanguageCode = "en-US", .page = 1, .pageSize = 15}));
    EXPECT_TRUE(german.items.empty());
    EXPECT_FALSE(german.hasNext);
}

TEST_F(DevBackendDictionaryTest, TheDailySenseIsAWordOfTheAskedDirection) {
    // The pair serves the details of the day's sense, with the same headword.
    for (const auto& [from, to] : {std::pair{"en-US", "es-ES"}, std::pair{"es-ES", "en-US"}}) {
        SCOPED_TRACE(from);
        const auto daily = runTask(dictionariesApiPod().getDailySenseDetails(from, to));
        ASSERT_GT(daily.sense.id, 0);
        ASSERT_FALSE(daily.sense.lexemeTranslations.empty());
        const auto details = runTask(dictionariesApiPod().getSenseDetails(from, daily.sense.id, to));
        EXPECT_EQ(details.lemma, daily.lemma);
    }
}

TEST_F(DevBackendDictionaryTest, ServesCollectionsOfTheLearnedLanguageWithTheirItems) {
    const auto catalogue = runTask(dictionaryCollectionsApiPod().getCatalog("en-US", QStringLiteral("es-ES")));
    ASSERT_GE(catalogue.collections.size(), 2u);
    const auto& first = catalogue.collections.front();
    EXPECT_GT(first.totalItems, 20);
    ASSERT_TRUE(first.category);
    EXPECT_TRUE(first.localizedTitle);
    EXPECT_TRUE(runTask(dictionaryCollectionsApiPod().getCatalog("de-DE", std::nullopt)).collections.empty());

    const auto page1 = runTask(dictionaryCollectionsApiPod().getCollectionItems(first.id, 1, 20, "es-ES"));
    const auto page2 = runTask(dictionaryCollectionsApiPod().getCollectionItems(first.id, 2, 20, "es-ES"));
    ASSERT_EQ(page1.items.size(), 20u);
    EXPECT_TRUE(page1.hasNext);
    EXPECT_NE(page1.items.front().senseId, page2.items.front().senseId);
    EXPECT_THROW(runTask(dictionaryCollectionsApiPod().getCollectionItems(999999, 1, 20, "es-ES")), HttpException);
    EXPECT_TRUE(runTask(dictionaryCollectionsApiPod().getWordMap("en-US", "es-ES")).is_object());
}

// The collection sheet's tiles ask the details of a page's words in one batch: every word of
// the page comes back with its definition, some with examples.
TEST_F(DevBackendDictionaryTest, ABatchGivesTheDetailsOfACollectionPage) {
    const auto catalogue = runTask(dictionaryCollectionsApiPod().getCatalog("en-US", QStringLiteral("es-ES")));
    ASSERT_FALSE(catalogue.collections.empty());
    const auto page =
        runTask(dictionaryCollectionsApiPod().getCollectionItems(catalogue.collections.front().id, 1, 20, "es-ES"));
    std::vector<std::int64_t> ids;
    for (const auto& item : page.items) ids.push_back(item.senseId);
    ASSERT_EQ(ids.size(), 20u);
    const auto details = runTask(dictionariesApiPod().getSenseDetailsBatch("en-US", ids, "es-ES"));
    QSet<std::int64_t> answered;
    bool someExample = false;
    for (const auto& d : details) {
        answered.insert(d.sense.id);
        EXPECT_FALSE(d.sense.text.trimmed().isEmpty()) << d.sense.id;
        someExample = someExample || !d.sense.examples.empty();
    }
    EXPECT_EQ(answered, QSet<std::int64_t>(ids.begin(), ids.end()));
    EXPECT_TRUE(someExample);
}

}  // namespace
}  // namespace tavirol::test
