// The development backend's word map, read through the application's own client and reader:
// lands, regions and words computed from its collections (over a small dictionary of two
// topics and two levels), the same answer every time, an empty map for pairs it does not
// serve and refusals without a language.
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "api/http/http_client.h"
#include "dev_backend/dev_backend_process.h"
#include "dev_backend/dictionary_fixture.h"
#include "features/word_map/data/word_map_data.h"
#include "support/run_task.h"

#include <QSet>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Builds a small English-Spanish dictionary and checks the word map that the development backend
// makes of it. The function supplies twelve words, three for each pairing of two topics with two
// levels; the fixture writes them to a file and starts the backend on it. The tests then call the
// application's own client, so a request passes through a real process and back into WordMapData.
// One test checks the geometry, counts and links of a served pair, the other the answers for pairs
// that are not served and for empty codes.
DictionaryFixture animalsAndDescriptions() {
    DictionaryFixture f;
    // Plain language codes, while the tests ask for en-US and es-ES: the backend has to match the
    // two.
    f.pairs = {{"en", "es"}};
    struct W {
        const char* word;
        const char* translation;
        const char* pos;
        const char* topic;
        const char* level;
        // Antonyms are given by word, not by id, and point both ways. Hot is A1 and cold is A2, so
        // that pair crosses two levels.
        std::vector<std::string> antonyms;
    };
    const W words[] = {
        {"dog", "perro", "noun", "noun.animal", "A1", {}},     {"cat", "gato", "noun", "noun.animal", "A1", {}},
        {"horse", "caballo", "noun", "noun.animal", "A1", {}}, {"wolf", "lobo", "noun", "noun.animal", "A2", {}},
        {"mouse", "ratón", "noun", "noun.animal", "A2", {}},   {"bird", "pájaro", "noun", "noun.animal", "A2", {}},
        {"big", "grande", "adj", "adj.all", "A1", {"small"}},  {"small", "pequeño", "adj", "adj.all", "A1", {"big"}},
        {"hot", "caliente", "adj", "adj.all", "A1", {"cold"}}, {"cold", "frío", "adj", "adj.all", "A2", {"hot"}},
        {"warm", "cálido", "adj", "adj.all", "A2", {}},        {"cool", "fresco", "adj", "adj.all", "A2", {}},
    };
    // Ids run from 101 to 112, since the counter is raised before it is used.
    std::int64_t id = 100;
    for (const auto& w : words) {
        ++id;
        // Each word has a single inner entry that reuses its id. The number 200 - id falls from 99
        // for dog to 88 for cool, so no two words tie.
        f.lexemes.push_back({id, "en", "es", w.word, w.pos,
                             {{id, {w.translation}, static_cast<double>(200 - id), w.level, w.topic, "", {}, {}, w.antonyms}}});
    }
    return f;
}

class DevBackendWordMapTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        // Calls the temporary-directory set-up directly, because path() needs the directory, and
        // the dictionary and its argument must be ready before the process starts.
        TempDirTest::SetUp();
        writeDictionary(path("dictionary.sqlite"), animalsAndDescriptions());
        extraArguments << "--dictionary" << path("dictionary.sqlite");
        startBackend();
    }
};

TEST_F(DevBackendWordMapTest, TheMapOfTheCollectionsHasWordsInEveryRegionAndLinks) {
    // The raw answer is kept for the comparison at the end of the test.
    const Json answer = runTask(dictionaryCollectionsApiPod().getWordMap("en-US", "es-ES"));
    const WordMapData map = WordMapData::fromJson(answer);
    EXPECT_EQ(map.languageCode(), "en-US");
    EXPECT_FALSE(map.isEmpty());
    // Core is listed although no word of the dictionary has that level; the regions below come
    // from A1 and A2.
    EXPECT_EQ(map.levels(), QStringList({"Core", "A1", "A2"}));
    // A land per topic, a ring per level.
    QStringList codes;
    for (const auto& land : map.lands()) codes << land.code;
    // The dot of the topic becomes a hyphen, and adj-all comes first although the animals lead the
    // dictionary.
    EXPECT_EQ(codes, QStringList({"adj-all", "noun-animal"}));
    // Two lands times two levels.
    ASSERT_EQ(map.regions().size(), 4u);
    QSet<std::int64_t> linkedEnds;
    QSet<std::int64_t> senses;
    for (const auto& w : map.words()) senses.insert(w.senseId);
    for (const auto& region : map.regions()) {
        SCOPED_TRACE(region.collectionId);
        ASSERT_NE(map.landByCode(region.land), nullptr);
        EXPECT_GT(region.wordCount, 0);
        std::int64_t inRegion = 0;
        for (const auto& w : map.words()) {
            if (w.collectionId != region.collectionId) continue;
            ++inRegion;
            const double r = std::hypot(w.x, w.y);
            // atan2 gives angles from minus pi to pi, so the region's start and end angles must
            // lie in that same range for the checks below to hold.
            const double a = std::atan2(w.y, w.x);
            EXPECT_GE(r, region.innerRadius);
            EXPECT_LE(r, region.outerRadius);
            EXPECT_GE(a, region.startAngle);
            EXPECT_LE(a, region.endAngle);
            EXPECT_FALSE(w.text.isEmpty());
        }
        // The stated count must equal the words actually placed; with the check above, no region
        // is empty.
        EXPECT_EQ(inRegion, region.wordCount);
    }
    // Without this an empty list would skip the loop and its checks.
    ASSERT_FALSE(map.links().empty());
    bool opposite = false;
    for (const auto& l : map.links()) {
        EXPECT_TRUE(senses.contains(l.sourceSenseId) && senses.contains(l.targetSenseId));
        // One opposite link is enough; big with small and hot with cold are the pairs that can
        // give it.
        opposite = opposite || l.isOpposite;
    }
    EXPECT_TRUE(opposite);

    // The whole answer is compared, so a position or an order that varied between calls would
    // fail.
    EXPECT_EQ(runTask(dictionaryCollectionsApiPod().getWordMap("en-US", "es-ES")), answer);
}

TEST_F(DevBackendWordMapTest, OtherPairsGetAnEmptyMapAndMissingCodesA400) {
    // The first pair fails on the language learned, the second on the translation. Both get a
    // normal answer without words, not an error.
    for (const auto& [language, translation] : {std::pair{"fr-FR", "es-ES"}, std::pair{"en-US", "de-DE"}}) {
        const Json answer = runTask(dictionaryCollectionsApiPod().getWordMap(language, translation));
        EXPECT_TRUE(WordMapData::fromJson(answer).isEmpty()) << language << " " << translation;
    }
    for (const auto& [language, translation] : {std::pair{"", "es-ES"}, std::pair{"en-US", ""}}) {
        try {
            runTask(dictionaryCollectionsApiPod().getWordMap(language, translation));
            // Reached when the call returns normally; without it a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "no refusal for " << language << " " << translation;
        } catch (const HttpException& e) {
            EXPECT_EQ(e.statusCode(), 400);
        }
    }
}

}  // namespace
}  // namespace tavirol::test
