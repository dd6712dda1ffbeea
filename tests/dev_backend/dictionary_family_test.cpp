// The development backend's dictionary family, reached through the application's own
// dictionary client: the backend started on a free loopback port with a folder of its own and
// a small dictionary file written by the test.
#include "api/dictionaries/dictionaries_api.h"
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "api/http/http_client.h"
#include "api/public_api/public_api_service.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "dev_backend_process.h"
#include "dictionary_fixture.h"

#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <set>
#include <tuple>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Sense ids: 1xx English-Spanish, 2xx Spanish-English, 3xx English-German, 4xx German-English,
// 5xx French-English.
DictionaryFixture fixture() {
    // The values below are positional, in the order of the fixture structs' fields, so a value
    // left out or swapped lands in another column without a compile error when the types agree.
    DictionaryFixture f;
    // A pair's third value names its translator. The two English-Spanish directions have one; the
    // other three store null, which the 503 expectations of the translation test rely on. No pair
    // exists for ko, nor for de with es, so those stand for pairs without data.
    f.pairs = {{"en", "es", "eng-spa"}, {"es", "en", "spa-eng"}, {"en", "de"}, {"de", "en"}, {"fr", "en"}};
    // After the senses come the optional prefix and the rank. A trailing "{}, 1" is thus no prefix
    // and rank 1, which puts that lexeme behind the rank 0 one of the same word: the noun leads
    // for dog and house, the verb for run. Within a sense the order is id, translations,
    // frequency, level, topic, definition, examples. Ids and frequencies are repeated in the
    // expectations below, so changing one here means changing it there.
    f.lexemes = {
        // The noun and the verb of one word, each with its own translations.
        {10, "en", "es", "dog", "noun",
         {{101, {"perro"}, 50, "A1", "noun.animal", "a domesticated carnivorous mammal", {{9001, "The dog barked"}}},
          {102, {"can"}, 1, "B2", "noun.animal"}}},
        {11, "en", "es", "dog", "verb", {{103, {"perseguir"}, 2, "C1", "verb.motion", "go after with the intent to catch"}}, {}, 1},
        {12, "en", "es", "run", "verb", {{104, {"correr"}, 40, "A1", "verb.motion", "move fast by using the feet"}}},
        {13, "en", "es", "run", "noun", {{105, {"carrera"}, 5, "B1", "noun.act"}}, {}, 1},
        {14, "en", "es", "house", "noun", {{106, {"casa"}, 45, "A0", "noun.artifact", "a dwelling"}}},
        {15, "en", "es", "house", "verb", {{107, {"alojar", "albergar"}, 3, "C1", "verb.social"}}, {}, 1},
        {16, "en", "es", "water", "noun", {{108, {"agua"}, 48, "A0", "noun.substance"}}},
        {17, "en", "es", "beef", "noun", {{109, {"carne de vaca"}, 8, "A2", "noun.food"}}},
        {18, "en", "es", "cat", "noun", {{110, {"gato"}, 30, "A1", "noun.animal"}}},
        {19, "en", "es", "horse", "noun", {{111, {"caballo"}, 20, "A1", "noun.animal"}}},
        {20, "en", "es", "fish", "noun", {{112, {"pez"}, 25, "A1", "noun.animal"}}},
        {30, "es", "en", "perro", "noun", {{201, {"dog"}, 50, "A1", "noun.animal"}}, "el"},
        {31, "es", "en", "correr", "verb", {{202, {"run"}, 40, "A1", "verb.motion"}}},
        {40, "en", "de", "dog", "noun", {{301, {"Hund"}, 50, "A1", "noun.animal", "a domesticated carnivorous mammal"}}},
        {41, "en", "de", "run", "verb", {{302, {"laufen", "rennen"}, 40, "A1", "verb.motion"}}},
        {42, "en", "de", "water", "noun", {{303, {"Wasser"}, 48, "A0", "noun.substance"}}},
        {50, "de", "en", "Hund", "noun", {{401, {"dog"}, 50, "A1", "noun.animal"}}, "der"},
        {51, "de", "en", "Katze", "noun", {{402, {"cat"}, 30, "A1", "noun.animal"}}, "die"},
        {52, "de", "en", "Pferd", "noun", {{403, {"horse"}, 20, "A1", "noun.animal"}}, "das"},
        {53, "de", "en", "laufen", "verb", {{404, {"run", "walk"}, 40, "A1", "verb.motion"}}},
        {60, "fr", "en", "chien", "noun", {{501, {"dog"}, 50, "A1", "noun.animal"}}, "le"},
        {61, "fr", "en", "chat", "noun", {{502, {"cat"}, 30, "A1", "noun.animal"}}, "le"},
        {62, "fr", "en", "cheval", "noun", {{503, {"horse"}, 20, "A1", "noun.animal"}}, "le"},
        {63, "fr", "en", "eau", "noun", {{504, {"water"}, 48, "A0", "noun.substance"}}, "l'"},
    };
    // Forms belong to a language, not to a pair, so the one row for "ran" serves both the Spanish
    // and the German lookups. writeDictionary lowercases both sides: "Hunde" and "Hund" are stored
    // as "hunde" and "hund".
    f.forms = {{"en", "dogs", "dog"}, {"en", "ran", "run"},       {"en", "running", "run"},
               {"es", "perros", "perro"}, {"es", "corrió", "correr"}, {"de", "Hunde", "Hund"},
               {"fr", "chiens", "chien"}};
    return f;
}

// One dictionary file is written for the whole suite, and each test's set-up passes its path to
// the backend. The tests share that data, so a test that changed the file would change what later
// ones see.
class DevBackendDictionaryTest : public DevBackendProcessTest {
protected:
    // Runs once, before the first test of the suite. writeDictionary needs a file that does not
    // exist yet, which the new temporary folder guarantees.
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        writeDictionary(folder_->filePath("dictionary.sqlite"), fixture());
    }
    static void TearDownTestSuite() {
        // Destroying the QTemporaryDir also removes the folder and the dictionary in it, so this
        // has to wait until the last test is done.
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        // The arguments must be in place before the base SetUp, which starts the backend: no test
        // starts it itself, and an argument added afterwards would not reach the running process.
        extraArguments << "--dictionary" << folder_->filePath("dictionary.sqlite");
        DevBackendProcessTest::SetUp();
    }
    // A pointer rather than an object, so that the folder exists just between the suite's set-up
    // and its tear-down.
    static QTemporaryDir* folder_;
};
QTemporaryDir* DevBackendDictionaryTest::folder_ = nullptr;

// The status of a call that failed with an answer, or none.
template <class T>
std::optional<int> failureStatus(QCoro::Task<T> task) {
    // Only an HTTP failure is turned into a value. Another kind of exception passes through and
    // fails the calling test instead of looking like a status.
    try {
        // A QCoro task cannot be copied, hence the move. The result is dropped, since just the
        // failure matters here.
        runTask(std::move(task));
    } catch (const HttpException& e) {
        return e.statusCode();
    }
    // An empty optional never equals a number, so a call that unexpectedly succeeds fails a
    // comparison such as the one with 404.
    return std::nullopt;
}

// The clients send full locales while the fixture stores bare languages, so en-US and en-GB must
// both reach the "en" rows, and es-ES and es-MX the "es" ones.
TEST_F(DevBackendDictionaryTest, EveryPairIsLookedUpFromWordsAndTheirForms) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* lemma;        // the first lexeme's headword
        const char* pos;          // and part of speech
        const char* translation;  // its first sense's first translation
        // Stays empty for the cases whose lexeme has no article; the comparison below then checks
        // that none is returned.
        const char* prefix = "";
    };
    // "Dog" checks that case is ignored. "ran" goes through its form to "run", where the verb has
    // rank 0 and the noun rank 1, so "correr" must come first and not "carrera".
    const Case cases[] = {
        {"dog", "en-US", "es-ES", "dog", "noun", "perro"},
        {"Dog", "en-GB", "es-MX", "dog", "noun", "perro"},
        {"dog", "en-US", "de-DE", "dog", "noun", "Hund"},
        {"perro", "es-ES", "en-US", "perro", "noun", "dog", "el"},
        {"Hund", "de-DE", "en-US", "Hund", "noun", "dog", "der"},
        {"chien", "fr-FR", "en-US", "chien", "noun", "dog", "le"},
        // Forms give their base form's lexemes.
        {"dogs", "en-US", "es-ES", "dog", "noun", "perro"},
        {"ran", "en-US", "es-ES", "run", "verb", "correr"},
        {"ran", "en-US", "de-DE", "run", "verb", "laufen"},
        {"perros", "es-ES", "en-US", "perro", "noun", "dog", "el"},
        {"corrió", "es-ES", "en-US", "correr", "verb", "run"},
        {"Hunde", "de-DE", "en-US", "Hund", "noun", "dog", "der"},
        {"chiens", "fr-FR", "en-US", "chien", "noun", "dog", "le"},
        {"beef", "en-US", "es-ES", "beef", "noun", "carne de vaca"},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since the cases share the same assertion lines.
        SCOPED_TRACE(std::string(c.text) + " " + c.from + " " + c.to);
        const auto answer = runTask(dictionariesApiPod().lookup(QString::fromUtf8(c.text), c.from, c.to));
        EXPECT_FALSE(answer.validationError);
        // This and the two assertions below stop the test before front() is called on an empty
        // vector, which would be undefined behaviour.
        ASSERT_FALSE(answer.results.empty());
        const auto& first = answer.results.front();
        EXPECT_EQ(first.lemma, QString::fromUtf8(c.lemma));
        EXPECT_EQ(first.posCode, c.pos);
        EXPECT_EQ(first.prefix, c.prefix);
        ASSERT_FALSE(first.senses.empty());
        ASSERT_FALSE(first.senses.front().lexemeTranslations.empty());
        EXPECT_EQ(first.senses.front().lexemeTranslations.front(), QString::fromUtf8(c.translation));
    }
    // Unknown words, pairs without data and an absent text are not found.
    for (const auto& [text, from, to] : {std::tuple{"blorptastic", "en-US", "es-ES"}, std::tuple{"dog", "en-US", "ko-KR"},
                                         std::tuple{"perro", "en-US", "es-ES"}, std::tuple{"Hund", "de-DE", "es-ES"}}) {
        SCOPED_TRACE(std::string(text) + " " + to);
        // A word that is not found is a normal answer carrying a validation error, not an
        // exception. "perro" is in the data as a translation of "dog", but a lookup from English
        // matches headwords and forms, so it must miss.
        const auto none = runTask(dictionariesApiPod().lookup(text, from, to));
        EXPECT_TRUE(none.results.empty());
        ASSERT_TRUE(none.validationError);
        EXPECT_TRUE(none.validationError->isWordNotFound());
    }
}

TEST_F(DevBackendDictionaryTest, EachLexemeOfAWordHasItsOwnSensesAndTranslations) {
    // The noun leads; the verb of the same word never carries the noun's translation.
    const auto house = runTask(dictionariesApiPod().lookup("house", "en-US", "es-ES"));
    // Both lexemes come back in rank order: the noun with rank 0, then the verb with rank 1. The
    // size is asserted first because the lines below index into the results.
    ASSERT_EQ(house.results.size(), 2u);
    EXPECT_EQ(house.results[0].posCode, "noun");
    EXPECT_EQ(house.results[0].senses.front().lexemeTranslations, (std::vector<QString>{"casa"}));
    EXPECT_EQ(house.results[1].posCode, "verb");
    EXPECT_EQ(house.results[1].senses.front().lexemeTranslations, (std::vector<QString>{"alojar", "albergar"}));
    const auto dog = runTask(dictionariesApiPod().lookup("dog", "en-US", "es-ES"));
    ASSERT_EQ(dog.results.size(), 2u);
    ASSERT_EQ(dog.results[0].senses.size(), 2u);
    EXPECT_EQ(dog.results[0].senses[0].id, 101);
    // The fixture writes the frequency to its own column and leaves it out of the stored sense
    // body, so this also shows that the backend puts it back into the answer.
    EXPECT_EQ(dog.results[0].senses[0].frequency, 50);
    EXPECT_EQ(dog.results[0].senses[1].frequency, 1);
    EXPECT_EQ(dog.results[0].senses[0].text, "a domesticated carnivorous mammal");
    ASSERT_EQ(dog.results[0].senses[0].examples.size(), 1u);
    EXPECT_EQ(dog.results[0].senses[0].examples[0].id, 9001);
    // Sense 102 follows 101 because the fixture stores a sense's position in its lexeme.
    EXPECT_EQ(dog.results[0].senses[1].id, 102);

    // The arguments are the learned language, the sense id and the translation language. The
    // answer carries the headword and the article of the lexeme that owns the sense, not just the
    // sense.
    const auto details = runTask(dictionariesApiPod().getSenseDetails("de-DE", 401, "en-US"));
    EXPECT_EQ(details.lemma, "Hund");
    EXPECT_EQ(details.prefix, "der");
    EXPECT_EQ(details.sense.lexemeTranslations, (std::vector<QString>{"dog"}));
    // A sense is only served in its own pair.
    EXPECT_EQ(failureStatus(dictionariesApiPod().getSenseDetails("en-US", 401, "de-DE")), 404);
}

// The fixture keeps a reverse index row for each translation of a sense, in lower case, so a
// second translation finds its headword just as the first does.
TEST_F(DevBackendDictionaryTest, ReverseLookupMatchesEachTranslationIgnoringCaseAndForms) {
    struct Case {
        const char* text;  // in the translation language
        const char* from;
        const char* to;
        const char* lemma;
    };
    // "Carne de Vaca" matches the stored "carne de vaca" once lowercased. "Hunde" takes two steps:
    // its form gives "hund", whose index row leads to sense 301 and so to "dog". "albergar",
    // "rennen" and "walk" are second translations.
    const Case cases[] = {
        {"perro", "en-US", "es-ES", "dog"},         {"Carne de Vaca", "en-US", "es-ES", "beef"},
        {"albergar", "en-US", "es-ES", "house"},    {"perros", "en-US", "es-ES", "dog"},
        {"rennen", "en-US", "de-DE", "run"},        {"hund", "en-US", "de-DE", "dog"},
        {"Hunde", "en-US", "de-DE", "dog"},         {"walk", "de-DE", "en-US", "laufen"},
        {"dogs", "fr-FR", "en-US", "chien"},
    };
    // dogs is an English form: the French learner's reverse lookup of an English text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto answer = runTask(dictionariesApiPod().reverseLookup(QString::fromUtf8(c.text), c.from, c.to));
        ASSERT_FALSE(answer.results.empty());
        EXPECT_EQ(answer.results.front().lemma, c.lemma);
    }
    // A translation is matched as a whole: "carne" is just the first word of "carne de vaca" and
    // must not find "beef".
    const auto none = runTask(dictionariesApiPod().reverseLookup("carne", "en-US", "es-ES"));
    EXPECT_TRUE(none.results.empty());
    // The first operand guards the second, so a missing error is reported as a failure rather than
    // dereferenced.
    EXPECT_TRUE(none.validationError && none.validationError->isWordNotFound());
}

// "dogs" leads to the noun "dog" with two senses and to the verb with one. The first answer may
// hold one sense per lexeme, so sense 102 has to arrive through the continuation.
TEST_F(DevBackendDictionaryTest, ProgressiveLookupContinuesToTheFullAnswer) {
    const auto initial = runTask(dictionariesApiPod().lookupInitialV2("dogs", "en-US", "es-ES"));
    // The token is read below, so the test stops here when any part of the continuation is absent.
    ASSERT_TRUE(initial.continuation && initial.continuation->required && initial.continuation->token);
    for (const auto& r : initial.results) EXPECT_LE(r.senses.size(), 1u);
    const auto full = runTask(dictionariesApiPod().lookupCompleteV2(*initial.continuation->token));
    // The plain lookup serves as the reference: the completed answer must equal it in senses and
    // order, not merely contain more than the first one.
    EXPECT_EQ(full.results, runTask(dictionariesApiPod().lookup("dogs", "en-US", "es-ES")).results);
    EXPECT_FALSE(full.continuation->required);
    // The answer has one entry per input, in the same order. The item with an empty transcription
    // keeps its place as an empty string, so callers can match the two lists by index.
    const auto spelled = runTask(dictionariesApiPod().respell({{"dog", "/dɔg/"}, {"dog", ""}}, "en", "es"));
    EXPECT_EQ(spelled, (std::vector<QString>{"dog", ""}));
}

TEST_F(DevBackendDictionaryTest, SenseSearchServesThePairMostCommonFirstWithinTheAskedLevels) {
    // Walks the pages from 1 until the backend reports no next one and joins the items as
    // "word=translation". The small page size forces several requests: the eight English headwords
    // take four pages, so a repeated or skipped item at a page border would show.
    auto search = [](QString from, QString to, std::vector<QString> levels, std::vector<std::int64_t> excluded = {}) {
        std::vector<QString> words;
        bool more = true;
        // The bound of 50 ends the loop if hasNext never turns false, so that such an error gives
        // a failed comparison and not a hanging test.
        for (std::int64_t page = 1; more && page < 50; ++page) {
            const auto answer = runTask(dictionariesApiPod().searchLexemeSenses({.languageCode = from,
                                                                                 .translationLanguageCode = to,
                                                                                 .page = page,
                                                                                 .pageSize = 2,
                                                                                 .excludeSenseIds = excluded,
                                                                                 .collectionLevels = levels}));
            for (const auto& item : answer.items) words.push_back(item.text + "=" + item.lemmaTranslation);
            more = answer.hasNext;
        }
        return words;
    };
    using W = std::vector<QString>;
    // One sense per headword, most common first, over pages.
    EXPECT_EQ(search("en-US", "es-ES", {}),
              (W{"dog=perro", "water=agua", "house=casa", "run=correr", "cat=gato", "fish=pez", "horse=caballo",
                 "beef=carne de vaca"}));
    // Water has frequency 48 and house 45, so the order by frequency also holds inside a level.
    EXPECT_EQ(search("en-US", "es-ES", {"A0"}), (W{"water=agua", "house=casa"}));
    // Excluding sense 108 removes water from the A0 words; house (45) and the A2 word beef (8)
    // remain.
    EXPECT_EQ(search("en-US", "es-ES", {"A0", "A2"}, {108}), (W{"house=casa", "beef=carne de vaca"}));
    // "laufen" has two translations, "run" and "walk"; an item shows the first.
    EXPECT_EQ(search("de-DE", "en-US", {"A1"}), (W{"Hund=dog", "laufen=run", "Katze=cat", "Pferd=horse"}));
    EXPECT_TRUE(search("de-DE", "es-ES", {}).empty());

    const auto picks = runTask(dictionariesApiPod().pickOnboardingSenses(
        {.languageCode = "en-US", .translationLanguageCode = "es-ES", .limit = 3, .collectionLevels = {"A1"}}));
    W picked;
    for (const auto& item : picks.items) picked.push_back(item.text);
    // The A1 headwords by frequency are dog 50, run 40, cat 30, fish 25 and horse 20; the limit of
    // 3 keeps the first three.
    EXPECT_EQ(picked, (W{"dog", "run", "cat"}));
    // Fish and horse would still match, yet the picks are a closed list and not a first page, so
    // no next page is announced.
    EXPECT_FALSE(picks.hasNext);
}

TEST_F(DevBackendDictionaryTest, TheDailySenseIsACommonSenseOfTheAskedPair) {
    struct Case {
        const char* from;
        const char* to;
        // A set, because the test does not fix which of them is the sense of the day. For English
        // it leaves out 102, the second sense of the noun "dog", and 103, 105 and 107, which
        // belong to the rank 1 lexemes.
        std::set<std::int64_t> senses;  // the pair's headwords' first senses
    };
    const Case cases[] = {
        {"en-US", "es-ES", {101, 104, 106, 108, 109, 110, 111, 112}},
        {"es-ES", "en-US", {201, 202}},
        {"de-DE", "en-US", {401, 402, 403, 404}},
        {"fr-FR", "en-US", {501, 502, 503, 504}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const auto daily = runTask(dictionariesApiPod().getDailySenseDetails(c.from, c.to));
        EXPECT_TRUE(c.senses.contains(daily.sense.id)) << daily.sense.id;
        EXPECT_EQ(daily.languageCode, c.from);
        // The returned id must also open on its own in the same pair and lead to the same
        // headword.
        const auto details = runTask(dictionariesApiPod().getSenseDetails(c.from, daily.sense.id, c.to));
        EXPECT_EQ(details.lemma, daily.lemma);
    }
    // A pair without data gives an answer with sense id 0 here, unlike getSenseDetails, which
    // fails with 404 for a sense outside its pair.
    EXPECT_EQ(runTask(dictionariesApiPod().getDailySenseDetails("en-US", "ko-KR")).sense.id, 0);
}

TEST_F(DevBackendDictionaryTest, EachLearnedLanguageHasCollectionsByTopicAndLevel) {
    struct Case {
        const char* learned;
        const char* own;
        // Ordered by falling frequency, as the backend must return them. Sense 102 of "dog" is an
        // animal too, but of level B2, so it does not add a second "dog" to the A1 collection.
        std::vector<QString> animals;  // the items of its animal words of level A1
    };
    const Case cases[] = {
        {"en-US", "es-ES", {"dog", "cat", "fish", "horse"}},
        {"de-DE", "en-US", {"Hund", "Katze", "Pferd"}},
        {"fr-FR", "en-US", {"chien", "chat", "cheval"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.learned);
        const auto catalogue = runTask(dictionaryCollectionsApiPod().getCatalog(c.learned, std::nullopt));
        // The collection is found by its title because the backend assigns the ids; the id found
        // here is then used for the item requests and the word map.
        const auto animals = std::find_if(catalogue.collections.begin(), catalogue.collections.end(),
                                          [](const auto& entry) { return entry.title == "A1 animals"; });
        // The iterator is dereferenced from here on, which is not allowed for end().
        ASSERT_NE(animals, catalogue.collections.end());
        ASSERT_TRUE(animals->category);
        EXPECT_EQ(animals->category->title, "Animals");
        EXPECT_EQ(animals->totalItems, static_cast<std::int64_t>(c.animals.size()));
        // With pages of 2, the four English animals split into 2 and 2, and the three German ones
        // into 2 and 1.
        const auto page1 = runTask(dictionaryCollectionsApiPod().getCollectionItems(animals->id, 1, 2, c.own));
        const auto page2 = runTask(dictionaryCollectionsApiPod().getCollectionItems(animals->id, 2, 2, c.own));
        std::vector<QString> words;
        for (const auto& item : page1.items) words.push_back(item.text);
        for (const auto& item : page2.items) words.push_back(item.text);
        EXPECT_EQ(words, c.animals);
        EXPECT_TRUE(page1.hasNext);
        // For English the second page is full and still the last, so hasNext cannot be derived
        // from a page having reached its size.
        EXPECT_FALSE(page2.hasNext);
        // A translation language the data lacks gives an empty last page.
        const auto korean = runTask(dictionaryCollectionsApiPod().getCollectionItems(animals->id, 1, 20, "ko-KR"));
        EXPECT_TRUE(korean.items.empty());
        EXPECT_FALSE(korean.hasNext);
        // The word map of the pair places the collection's words in its region.
        const Json map = runTask(dictionaryCollectionsApiPod().getWordMap(c.learned, c.own));
        std::vector<QString> mapped;
        for (const auto& w : map["words"])
            if (w["collection_id"] == animals->id) mapped.push_back(QString::fromStdString(w["text"].get<std::string>()));
        // The map covers all the pair's words, so the loop keeps those of this collection; they
        // must be the same words in the same order as the paged items.
        EXPECT_EQ(mapped, c.animals);
    }
    EXPECT_TRUE(runTask(dictionaryCollectionsApiPod().getCatalog("ko-KR", std::nullopt)).collections.empty());
    EXPECT_TRUE(runTask(dictionaryCollectionsApiPod().getWordMap("de-DE", "es-ES"))["words"].empty());
    // An unknown collection id is a failure, in contrast to the empty answers above for languages
    // without data.
    EXPECT_EQ(failureStatus(dictionaryCollectionsApiPod().getCollectionItems(999999, 1, 20, "es-ES")), 404);
}

// A text can be answered in two ways: from the dictionary when it is a headword of the pair, or by
// the pair's translator. The cases below separate the two by using English-German, which has data
// but no translator.
TEST_F(DevBackendDictionaryTest, TranslationsFollowThePairAndFailWithoutATranslator) {
    auto& api = dictionariesApiPod();
    // A headword of the pair gives its first translation in that pair.
    EXPECT_EQ(runTask(api.translateText("en-US", "dog", "de-DE")).translation, "Hund");
    EXPECT_EQ(runTask(api.translateText("en-US", "dog", "es-ES")).translation, "perro");
    // Stored definitions and examples, and other texts, go through the pair's translator.
    const auto definition = runTask(api.translateContent("en-US", TermContentType::definition, 101, "es-ES"));
    // One expected word is checked, which leaves the translator's wording of the rest free.
    EXPECT_TRUE(definition.translation.contains("mamífero")) << definition.translation.toStdString();
    // An example is addressed by its own id, 9001, whereas the definition above is addressed by
    // the id of its sense, 101.
    const auto example = runTask(api.translateContent("en-US", TermContentType::example, 9001, "es-ES"));
    EXPECT_TRUE(example.translation.contains("perro")) << example.translation.toStdString();
    const auto sentence = runTask(api.translateText("en-US", "The house is big", "es-ES"));
    EXPECT_EQ(sentence.translation, "La casa es grande");
    // No translator for the pair, or nothing by that id: a failure, never an empty success.
    EXPECT_EQ(failureStatus(api.translateContent("en-US", TermContentType::definition, 301, "de-DE")), 503);
    EXPECT_EQ(failureStatus(api.translateText("en-US", "The house is big", "de-DE")), 503);
    // Here the pair has a translator but no example bears the id, which gives 404.
    EXPECT_EQ(failureStatus(api.translateContent("en-US", TermContentType::example, 424242, "es-ES")), 404);
}

// The server sends at once: over the client's kept connection no answer waits for a delayed
// acknowledgement (about 40 ms each without TCP_NODELAY, so the median would be over 40 ms).
// The median, not the tail: on a loaded machine single answers wait for a core.
TEST_F(DevBackendDictionaryTest, LookupsOverAKeptConnectionDoNotWaitForTheNextPacket) {
    // The five words take turns over 100 timed lookups, 20 each, after one untimed lookup of each.
    // They mix headwords, forms and a word the fixture lacks, so the path of a miss is timed as
    // well.
    const auto ms = lookupMilliseconds({"dog", "dogs", "ran", "house", "unknown"}, "en-US", "es-ES", 100);
    // The times come back sorted, so index 50 of 100 is the upper of the two middle values. The
    // limit of 20 ms lies well below the 40 ms of a delayed acknowledgement.
    EXPECT_LT(ms[ms.size() / 2], 20.0);
}

// Without a dictionary file every word is "not found" and the log says how to build one.
class DevBackendDictionaryMissingTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        // No file is written at this path, and the backend still has to start and answer requests.
        extraArguments << "--dictionary" << QStringLiteral("/nonexistent/dictionary.sqlite");
        DevBackendProcessTest::SetUp();
    }
};

// The calls must give the same kinds of empty answers as a pair without data does, not HTTP
// failures; an exception from one of them would fail the test.
TEST_F(DevBackendDictionaryMissingTest, EveryWordIsNotFoundAndTheLogSaysHowToBuild) {
    const auto none = runTask(dictionariesApiPod().lookup("dog", "en-US", "es-ES"));
    ASSERT_TRUE(none.validationError);
    EXPECT_TRUE(none.validationError->isWordNotFound());
    EXPECT_EQ(runTask(dictionariesApiPod().getDailySenseDetails("en-US", "es-ES")).sense.id, 0);
    EXPECT_TRUE(runTask(dictionaryCollectionsApiPod().getCatalog("en-US", std::nullopt)).collections.empty());
    // Gathers the output across polls, since a read returns just what has arrived since the
    // previous one; a name split between two reads is still found in the joined text.
    QByteArray log;
    // The message may arrive later than the answers above, so the log is polled for up to 20
    // seconds. On a timeout the text gathered so far is printed.
    ASSERT_TRUE(waitUntil([&] {
        log += backend->readAllStandardError();
        return log.contains("build_dictionaries");
    }, 20000)) << log.constData();
}

}  // namespace
}  // namespace tavirol::test
