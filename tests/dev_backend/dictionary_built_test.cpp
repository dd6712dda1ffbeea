// The development backend over the dictionary that dev_backend/data/build_dictionaries built
// on this machine from the installed data: common words of every direction, forms, levels,
// collections, translations and the lookup time over a kept connection. The file is found as
// builtDictionaryFile() says; the tests are skipped when it is missing, unless
// $TAVIROL_DICTIONARY names it (as scripts/test does after building).
#include "api/dictionaries/dictionaries_api.h"
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "api/http/http_client.h"
#include "api/public_api/public_api_service.h"
#include "support/build_paths.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "dev_backend_process.h"
#include "dictionary_fixture.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class DevBackendDictionaryBuiltTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(builtDictionaryFile())) {
            if (builtDictionaryRequired()) FAIL() << "no dictionary at " << builtDictionaryFile().toStdString();
            GTEST_SKIP() << "no built dictionary at " << builtDictionaryFile().toStdString()
                         << " (dev_backend/data/build_dictionaries writes it)";
        }
        DevBackendProcessTest::SetUp();
    }
};

// The first lexeme of a part of speech in a lookup's answer, or none.
const DictionaryResult* lexemeOf(const DictionaryLookupResponse& answer, const QString& pos) {
    const auto it = std::find_if(answer.results.begin(), answer.results.end(),
                                 [&](const DictionaryResult& r) { return r.posCode == pos; });
    return it == answer.results.end() ? nullptr : &*it;
}

QString firstTranslation(const DictionaryResult& lexeme) {
    if (lexeme.senses.empty() || lexeme.senses.front().lexemeTranslations.empty()) return {};
    return lexeme.senses.front().lexemeTranslations.front();
}

struct Word {
    const char* text;
    const char* pos;
    const char* translation;  // a translation of the lexeme's first sense
};

struct Direction {
    const char* from;
    const char* to;
    std::vector<Word> words;
};

const std::vector<Direction>& commonWords() {
    static const std::vector<Direction> table{
        {"en-US", "es-ES",
         {{"water", "noun", "agua"}, {"book", "noun", "libro"}, {"apple", "noun", "manzana"},
          {"house", "noun", "casa"}, {"dog", "noun", "perro"}, {"run", "verb", "correr"}}},
        {"en-US", "de-DE",
         {{"water", "noun", "Wasser"}, {"book", "noun", "Buch"}, {"apple", "noun", "Apfel"},
          {"house", "noun", "Haus"}, {"dog", "noun", "Hund"}, {"run", "verb", "laufen"}}},
        {"en-US", "fr-FR",
         {{"water", "noun", "eau"}, {"book", "noun", "livre"}, {"apple", "noun", "pomme"},
          {"house", "noun", "maison"}, {"dog", "noun", "chien"}, {"run", "verb", "courir"}}},
        {"es-ES", "en-US",
         {{"agua", "noun", "water"}, {"libro", "noun", "book"}, {"casa", "noun", "house"},
          {"perro", "noun", "dog"}, {"pájaro", "noun", "bird"}, {"correr", "verb", "run"}}},
        {"de-DE", "en-US",
         {{"Wasser", "noun", "water"}, {"Buch", "noun", "book"}, {"Haus", "noun", "house"},
          {"Hund", "noun", "dog"}, {"Katze", "noun", "cat"}, {"Vogel", "noun", "bird"}, {"laufen", "verb", "run"}}},
        {"fr-FR", "en-US",
         {{"eau", "noun", "water"}, {"livre", "noun", "book"}, {"maison", "noun", "house"},
          {"chien", "noun", "dog"}, {"chat", "noun", "cat"}, {"oiseau", "noun", "bird"}, {"courir", "verb", "run"}}},
    };
    return table;
}

TEST_F(DevBackendDictionaryBuiltTest, CommonWordsOfEveryDirectionHaveTheirTranslationsFirst) {
    for (const auto& d : commonWords()) {
        for (const auto& w : d.words) {
            SCOPED_TRACE(std::string(d.from) + " " + d.to + " " + w.text);
            const auto answer = runTask(dictionariesApiPod().lookup(QString::fromUtf8(w.text), d.from, d.to));
            const DictionaryResult* lexeme = lexemeOf(answer, w.pos);
            if (!lexeme || lexeme->senses.empty()) {
                ADD_FAILURE() << "no " << w.pos << " with senses";
                continue;
            }
            const auto& t = lexeme->senses.front().lexemeTranslations;
            EXPECT_NE(std::find(t.begin(), t.end(), QString::fromUtf8(w.translation)), t.end())
                << "first sense: " << QStringList(t.begin(), t.end()).join(" | ").toStdString();
            // No member runs words together or holds a list of them.
            for (const auto& member : t) EXPECT_FALSE(member.contains(',')) << member.toStdString();
            // The reverse lookup of the translation finds the word.
            const auto back = runTask(dictionariesApiPod().reverseLookup(QString::fromUtf8(w.translation), d.from, d.to));
            const bool found = std::any_of(back.results.begin(), back.results.end(), [&](const DictionaryResult& r) {
                return r.lemma == QString::fromUtf8(w.text);
            });
            EXPECT_TRUE(found);
        }
    }
}

TEST_F(DevBackendDictionaryBuiltTest, FormsGiveTheirBaseWordAndNoVerbIsLedByItsNounsWord) {
    struct Form {
        const char* text;
        const char* from;
        const char* to;
        const char* base;
    };
    const Form forms[] = {
        {"dogs", "en-US", "es-ES", "dog"},     {"ran", "en-US", "de-DE", "run"},      {"houses", "en-US", "fr-FR", "house"},
        {"perros", "es-ES", "en-US", "perro"}, {"corrió", "es-ES", "en-US", "correr"}, {"Hunde", "de-DE", "en-US", "Hund"},
        {"chiens", "fr-FR", "en-US", "chien"},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.text);
        const auto answer = runTask(dictionariesApiPod().lookup(QString::fromUtf8(f.text), f.from, f.to));
        const bool hasBase = std::any_of(answer.results.begin(), answer.results.end(),
                                         [&](const DictionaryResult& r) { return r.lemma == QString::fromUtf8(f.base); });
        EXPECT_TRUE(hasBase);
    }
    // A word that is a noun and a verb: each leads with its own translation.
    for (const char* to : {"es-ES", "de-DE", "fr-FR"}) {
        for (const char* word : {"house", "run", "dog", "water", "book"}) {
            SCOPED_TRACE(std::string(word) + " " + to);
            const auto answer = runTask(dictionariesApiPod().lookup(word, "en-US", to));
            const DictionaryResult* noun = lexemeOf(answer, "noun");
            const DictionaryResult* verb = lexemeOf(answer, "verb");
            if (!noun || !verb) continue;
            EXPECT_NE(firstTranslation(*verb).toLower(), firstTranslation(*noun).toLower());
        }
    }
    // Phrases keep their spaces.
    const auto beef = runTask(dictionariesApiPod().lookup("beef", "en-US", "es-ES"));
    const DictionaryResult* noun = lexemeOf(beef, "noun");
    ASSERT_NE(noun, nullptr);
    QStringList all;
    for (const auto& s : noun->senses)
        for (const auto& t : s.lexemeTranslations) all << t;
    EXPECT_TRUE(all.contains("carne de vaca")) << all.join(" | ").toStdString();
    EXPECT_FALSE(all.contains("carnedevaca"));
    const auto korean = runTask(dictionariesApiPod().lookup("dog", "en-US", "ko-KR"));
    ASSERT_TRUE(korean.validationError);
    EXPECT_TRUE(korean.validationError->isWordNotFound());
}

TEST_F(DevBackendDictionaryBuiltTest, DailySenseLevelsCollectionsAndTranslationsFollowThePair) {
    for (const auto& d : commonWords()) {
        SCOPED_TRACE(std::string(d.from) + " " + d.to);
        const auto daily = runTask(dictionariesApiPod().getDailySenseDetails(d.from, d.to));
        EXPECT_GT(daily.sense.id, 0);
        EXPECT_EQ(runTask(dictionariesApiPod().getSenseDetails(d.from, daily.sense.id, d.to)).lemma, daily.lemma);
        // Levels select disjoint sets of words.
        auto wordsOf = [&](QString level) {
            QSet<std::int64_t> ids;
            const auto page = runTask(dictionariesApiPod().searchLexemeSenses(
                {.languageCode = d.from, .translationLanguageCode = d.to, .pageSize = 50, .collectionLevels = {level}}));
            for (const auto& item : page.items) ids.insert(item.senseId);
            return ids;
        };
        const auto easy = wordsOf("A1"), hard = wordsOf("C1");
        EXPECT_FALSE(easy.isEmpty());
        EXPECT_FALSE(hard.isEmpty());
        EXPECT_FALSE(easy.intersects(hard));
    }
    // German and French learners have collections with items in English, and a word map.
    for (const char* learned : {"de-DE", "fr-FR"}) {
        SCOPED_TRACE(learned);
        const auto catalogue = runTask(dictionaryCollectionsApiPod().getCatalog(learned, std::nullopt));
        if (catalogue.collections.empty()) {
            ADD_FAILURE() << "no collections";
            continue;
        }
        const auto items = runTask(dictionaryCollectionsApiPod().getCollectionItems(catalogue.collections.front().id, 1, 20, "en-US"));
        EXPECT_FALSE(items.items.empty());
        const auto map = runTask(dictionaryCollectionsApiPod().getWordMap(learned, "en-US"));
        EXPECT_FALSE(map["words"].empty());
    }
    // A headword's translation comes from the asked pair.
    for (const auto& [to, word] : {std::pair{"es-ES", "perro"}, std::pair{"de-DE", "Hund"}, std::pair{"fr-FR", "chien"}}) {
        EXPECT_EQ(runTask(dictionariesApiPod().translateText("en-US", "dog", to)).translation, QString::fromUtf8(word));
    }
    // A stored definition goes through the pair's translator (English-Spanish has one where
    // scripts/setup --data installed it); a pair without one refuses, never an empty success.
    const auto definitionOf = [](const char* to) -> std::int64_t {
        const auto answer = runTask(dictionariesApiPod().lookup("dog", "en-US", to));
        const DictionaryResult* noun = lexemeOf(answer, "noun");
        return noun && !noun->senses.empty() && !noun->senses.front().text.isEmpty() ? noun->senses.front().id : 0;
    };
    if (QFileInfo::exists(QStringLiteral("/usr/share/apertium/modes/eng-spa.mode"))) {
        const std::int64_t sense = definitionOf("es-ES");
        ASSERT_GT(sense, 0) << "a defined sense of dog";
        const auto translated = runTask(dictionariesApiPod().translateContent("en-US", TermContentType::definition, sense, "es-ES"));
        EXPECT_FALSE(translated.translation.isEmpty());
    }
    const std::int64_t german = definitionOf("de-DE");
    ASSERT_GT(german, 0) << "a defined sense of dog";
    bool refused = false;
    try {
        runTask(dictionariesApiPod().translateContent("en-US", TermContentType::definition, german, "de-DE"));
    } catch (const HttpException& e) {
        refused = e.statusCode() == 503;
    }
    EXPECT_TRUE(refused) << "English-German has no translator";
}

// The app's client keeps its connection; an answer must not wait for the next packet.
TEST_F(DevBackendDictionaryBuiltTest, LookupsOverAKeptConnectionAnswerQuickly) {
    const auto ms = lookupMilliseconds({"water", "dogs", "house", "ran", "book", "apple", "table", "car", "running", "beautiful"},
                                       "en-US", "de-DE", 300);
    const double p50 = ms[ms.size() / 2], p99 = ms[ms.size() * 99 / 100];
    std::printf("lookup en-de over a kept connection: p50 %.2f ms, p99 %.2f ms\n", p50, p99);
    RecordProperty("lookup_p99_ms", std::to_string(p99));
    // Every answer waiting for a delayed acknowledgement would put the median over 40 ms. The
    // median, not the tail, and with room: on a loaded machine single answers wait for a core.
    EXPECT_LT(p50, 20.0);
}

}  // namespace
}  // namespace tavirol::test
