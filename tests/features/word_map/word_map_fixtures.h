/*
 * Builds word-map answers in the backend's Json form, with sector centres and the words around
 * them computed from angles and radii, and supplies a fake API that sends such an answer. The fake
 * starts with the small map; a test edits the answer or switches on failure between calls, then
 * reads what was asked. Word ids come from running counters, so links and tests that name an id
 * depend on the order in which regions and words are added.
 */
#pragma once
// Small word-lands maps for the tests: a backend answer with a core, two lands of two
// regions each and a few words, and a fake backend that answers a scripted map or fails.
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "base/errors/app_error.h"
#include "features/word_map/data/word_map_data.h"

#include <cmath>
#include <numbers>

namespace tavirol::test {

// Lands "people" (−π … 0) and "nature" (0 … π), a core of radius 200, rings up to 1000.
inline Json wordMapAnswer(int wordsPerRegion = 3) {
    const double pi = std::numbers::pi;
    Json lands = Json::array();
    lands.push_back({{"code", "people"}, {"name", "People"}, {"start_angle", -pi}, {"end_angle", 0.0},
                     {"level_radii", {600.0, 1000.0}}});
    lands.push_back({{"code", "nature"}, {"name", "Nature"}, {"start_angle", 0.0}, {"end_angle", pi},
                     {"level_radii", {600.0, 1000.0}}});
    Json regions = Json::array();
    Json words = Json::array();
    regions.push_back({{"collection_id", 1}, {"slug", "basics"}, {"title", "Basics"}, {"level", "A1"},
                       {"land", ""}, {"start_angle", -pi}, {"end_angle", pi}, {"inner_radius", 0.0},
                       {"outer_radius", 200.0}, {"center_x", 0.0}, {"center_y", 0.0}, {"word_count", wordsPerRegion}});
    struct Sector { int id; const char* land; const char* level; double a0, a1, r0, r1; const char* title; };
    // Each land has one inner and one outer sector in different quarters, so in each quarter one
    // of the two rings has no region.
    const Sector sectors[] = {
        {2, "people", "A2", -pi, -pi / 2, 200, 600, "Family"},   {3, "people", "B1", -pi / 2, 0, 600, 1000, "Work"},
        {4, "nature", "A2", 0, pi / 2, 200, 600, "Animals"},      {5, "nature", "B1", pi / 2, pi, 600, 1000, "Weather"},
    };
    // One counter for the whole map: with three words per region the core gets 100 to 102, region
    // 2 gets 103 to 105, region 3 gets 106 to 108, and so on up to 114.
    int sense = 100;
    for (int i = 0; i < wordsPerRegion; ++i, ++sense)
        words.push_back({{"sense_id", sense}, {"collection_id", 1}, {"text", "core" + std::to_string(i)},
                         {"pos", "noun"}, {"translation", "núcleo" + std::to_string(i)}, {"x", 20.0 * i}, {"y", 10.0}});
    for (const auto& s : sectors) {
        const double mid = (s.a0 + s.a1) / 2;
        const double r = (s.r0 + s.r1) / 2;
        regions.push_back({{"collection_id", s.id}, {"slug", s.title}, {"title", s.title}, {"level", s.level},
                           {"land", s.land}, {"start_angle", s.a0}, {"end_angle", s.a1}, {"inner_radius", s.r0},
                           {"outer_radius", s.r1}, {"center_x", r * std::cos(mid)}, {"center_y", r * std::sin(mid)},
                           {"word_count", wordsPerRegion}});
        for (int i = 0; i < wordsPerRegion; ++i, ++sense) {
            // Dividing by wordsPerRegion + 1 keeps words off the sector's borders: three words
            // stand at 1/4, 1/2 and 3/4 of the angle, and the middle one falls on the region's
            // centre.
            const double a = s.a0 + (s.a1 - s.a0) * (i + 1) / (wordsPerRegion + 1);
            words.push_back({{"sense_id", sense}, {"collection_id", s.id},
                             {"text", std::string(s.title) + std::to_string(i)}, {"pos", "noun"},
                             {"translation", "t" + std::to_string(sense)}, {"x", r * std::cos(a)}, {"y", r * std::sin(a)}});
        }
    }
    Json links = Json::array();
    // With the default count these are the first two words of region 2; another count can put the
    // same ids in other regions.
    links.push_back({{"source_sense_id", 103}, {"target_sense_id", 104}, {"kind", "opposite"}});
    return {{"language_code", "en-US"}, {"radius", 1000.0}, {"core_radius", 200.0},
            {"levels", {"Core", "Middle", "Outer"}}, {"lands", lands}, {"regions", regions},
            {"words", words},  {"links", links}};
}

class FakeWordMapApi final : public DictionaryCollectionsApi {
public:
    FakeWordMapApi() : DictionaryCollectionsApi(nullptr) {}
    Json answer = wordMapAnswer();
    bool fail = false;
    int calls = 0;
    QString lastLanguage, lastTranslation;
    QCoro::Task<Json> getWordMap(QString languageCode, QString translationLanguageCode) override {
        // Counted before the failure check, so failed requests count too.
        ++calls;
        lastLanguage = languageCode;
        lastTranslation = translationLanguageCode;
        // Inside a coroutine the exception is kept in the task and comes out where the task is
        // awaited, not at the call itself.
        if (fail) throw AppError(QStringLiteral("the backend is down"));
        Json sent = answer;  // a copy: the member stays for the next call
        co_return sent;
    }
};

}  // namespace tavirol::test

namespace tavirol::test {

// A fuller map for pictures: four lands of three regions (two rings), 36 words each.
inline Json wordLandsPictureAnswer() {
    const double pi = std::numbers::pi;
    const char* landCodes[] = {"people", "nature", "food", "travel"};
    const char* titles[] = {"Family",  "Feelings", "Jobs",   "Animals", "Weather", "Plants",
                            "Fruit",   "Cooking",  "Drinks", "Hotels",  "Airport", "Maps"};
    const char* stems[] = {"sun", "tree", "river", "bread", "house", "light", "stone", "bird", "cloud",
                           "road", "apple", "friend", "water", "night", "green", "city", "train", "song"};
    Json lands = Json::array(), regions = Json::array(), words = Json::array();
    const double span = 2 * pi / 4;
    // Ids start at 1 with the first land's inner region; no region is made for the core, though
    // core_radius is 200.
    std::int64_t collection = 1, sense = 1;
    for (int l = 0; l < 4; ++l) {
        const double a0 = -pi + span * l;
        lands.push_back({{"code", landCodes[l]}, {"name", landCodes[l]}, {"start_angle", a0}, {"end_angle", a0 + span},
                         {"level_radii", {600.0, 1000.0}}});
        for (int k = 0; k < 3; ++k, ++collection) {
            // The first region fills the land's inner ring and the other two halve the outer one.
            // For the first land that is −π … −π/2 inside, then −π … −3π/4 and −3π/4 … −π/2
            // outside.
            const bool inner = k == 0;
            const double s0 = inner ? a0 : a0 + span * (k - 1) / 2;
            const double s1 = inner ? a0 + span : a0 + span * k / 2;
            const double r0 = inner ? 200 : 600, r1 = inner ? 600 : 1000;
            const double mid = (s0 + s1) / 2, rm = (r0 + r1) / 2;
            regions.push_back({{"collection_id", collection}, {"title", titles[collection - 1]},
                               {"level", inner ? "A1" : "A2"}, {"land", landCodes[l]}, {"start_angle", s0},
                               {"end_angle", s1}, {"inner_radius", r0}, {"outer_radius", r1},
                               {"center_x", rm * std::cos(mid)}, {"center_y", rm * std::sin(mid)}, {"word_count", 36}});
            for (int j = 0; j < 36; ++j, ++sense) {
                // Steps of the golden ratio spread the angles without lining words up, and the
                // 0.08 and 0.84 keep 8% free at both borders: j = 1 gives 0.08 + 0.84 × 0.618 ≈
                // 0.60 of the span.
                const double a = s0 + (s1 - s0) * (0.08 + 0.84 * std::fmod(j * 0.618034, 1.0));
                // The radius grows with j, so no two words of a region share one: the inner ring
                // runs from about 237 to 563.
                const double r = r0 + (r1 - r0) * (0.08 + 0.84 * (j + 0.5) / 36);
                // Eighteen stems, then the same ones with an s, make 36 different texts in a
                // region.
                words.push_back({{"sense_id", sense}, {"collection_id", collection},
                                 {"text", std::string(stems[j % 18]) + (j >= 18 ? "s" : "")},
                                 {"translation", "t" + std::to_string(sense)}, {"pos", "noun"},
                                 {"x", r * std::cos(a)}, {"y", r * std::sin(a)}});
            }
        }
    }
    Json links = Json::array();
    links.push_back({{"source_sense_id", 40}, {"target_sense_id", 45}, {"kind", "opposite"}});
    links.push_back({{"source_sense_id", 40}, {"target_sense_id", 50}, {"kind", "synonym"}});
    return {{"language_code", "en-US"}, {"radius", 1000.0}, {"core_radius", 200.0},
            {"levels", {"Core", "Beginner", "Explorer"}}, {"lands", lands}, {"regions", regions},
            {"words", words}, {"links", links}};
}

}  // namespace tavirol::test
