/*
 * Sorts the dictionary's words into collections, one for a learned language, a topic and a level,
 * and answers the HTTP requests for the catalogue, a page of one collection's items and a pair's
 * word map. Collections are not stored: collectionsOf works them out from the dictionary's groups
 * on request, and an id is arithmetic on language, topic and level that collectionOfId undoes and
 * then checks against that same list. Items and maps both get their words from senseIdsOf.
 * Finished maps are the only state kept between requests, in a cache under its own mutex.
 */
#include "collections.h"
#include "json_answer.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace devbackend {

namespace {

using Json = nlohmann::json;

// The lexicographer files of the English word net, in their own numbering, with the title of
// the collections made of their words.
struct Topic {
    const char* file;
    const char* title;
};
// A topic's position is part of the collection ids and sets the order of the catalogue and of the
// map's lands. Moving or inserting a row changes the ids of the rows behind it, so a new one
// belongs at the end, and positions must stay below kNoTopic.
constexpr std::array<Topic, 45> kTopics{{
    {"adj.all", "Describing words"},     {"adj.pert", "Relating words"},
    {"adv.all", "Adverbs"},              {"noun.Tops", "Basic ideas"},
    {"noun.act", "Actions"},             {"noun.animal", "Animals"},
    {"noun.artifact", "Things people make"}, {"noun.attribute", "Qualities"},
    {"noun.body", "The body"},           {"noun.cognition", "Thinking and knowing"},
    {"noun.communication", "Language and communication"}, {"noun.event", "Events"},
    {"noun.feeling", "Feelings"},        {"noun.food", "Food and drink"},
    {"noun.group", "Groups"},            {"noun.location", "Places"},
    {"noun.motive", "Reasons"},          {"noun.object", "Nature and objects"},
    {"noun.person", "People"},           {"noun.phenomenon", "Natural phenomena"},
    {"noun.plant", "Plants"},            {"noun.possession", "Money and possessions"},
    {"noun.process", "Processes"},       {"noun.quantity", "Numbers and measures"},
    {"noun.relation", "Relations"},      {"noun.shape", "Shapes"},
    {"noun.state", "States and conditions"}, {"noun.substance", "Materials"},
    {"noun.time", "Time"},               {"verb.body", "Body verbs"},
    {"verb.change", "Verbs of change"},  {"verb.cognition", "Thinking verbs"},
    {"verb.communication", "Speaking verbs"}, {"verb.competition", "Sport and competition verbs"},
    {"verb.consumption", "Eating and using verbs"}, {"verb.contact", "Touching and handling verbs"},
    {"verb.creation", "Making verbs"},   {"verb.emotion", "Feeling verbs"},
    {"verb.motion", "Movement verbs"},   {"verb.perception", "Senses verbs"},
    {"verb.possession", "Having and giving verbs"}, {"verb.social", "Social verbs"},
    {"verb.stative", "Being verbs"},     {"verb.weather", "Weather verbs"},
    {"adj.ppl", "Participles"},
}};
// Larger than the kTopics indexes, so these words sort last in the catalogue, and it still fits
// the three digits an id leaves for the topic.
constexpr int kNoTopic = 99;  // words without a lexicographer file
// The index is the last digit of an id, so the order is fixed and ten entries are the limit. Words
// of a level not listed here get no collection.
constexpr std::array<const char*, 6> kLevels{"A0", "A1", "A2", "B1", "B2", "C1"};
// A (topic, level) group becomes a collection from this many words on.
constexpr long long kMinWords = 3;
// Words of one collection on the word map, the most common first.
constexpr std::size_t kMapWordsPerRegion = 24;

// The match is exact and minds case (noun.Tops). Names missing from the table, the empty one
// included, share kNoTopic.
int topicNumber(const std::string& file) {
    for (std::size_t i = 0; i < kTopics.size(); ++i)
        if (file == kTopics[i].file) return static_cast<int>(i);
    return kNoTopic;
}

int levelNumber(const std::string& level) {
    for (std::size_t i = 0; i < kLevels.size(); ++i)
        if (level == kLevels[i]) return static_cast<int>(i);
    // collectionsOf drops a group that gives -1, so the definitions it makes can index kLevels
    // without a check.
    return -1;
}

// A learned language's base code ("en", "rom") as a number: letters a-z in base 27.
long long languageNumber(const std::string& code) {
    // Three letters at most keep the number at 19682 (zzz) or below; -1 makes collectionsOf return
    // an empty list.
    if (code.empty() || code.size() > 3) return -1;
    long long n = 0;
    for (const char c : code) {
        if (c < 'a' || c > 'z') return -1;
        // Letters count from 1, so codes of different length cannot share a number: a is 1, aa is
        // 28. For en the result is 5 * 27 + 14 = 149.
        n = n * 27 + (c - 'a' + 1);
    }
    return n;
}

std::string languageOfNumber(long long n) {
    std::string code;
    while (n > 0) {
        const long long letter = n % 27;
        // languageNumber never produces a zero digit, so a number such as 27 belongs to no code.
        if (letter == 0) return {};
        // The lowest digit is the last letter, so letters go in at the front: 149 gives n (14),
        // then e (5).
        code.insert(code.begin(), static_cast<char>('a' + letter - 1));
        n /= 27;
    }
    return code;
}

// A collection: the words of a learned language of one topic and level. Its id names those
// three, so it is the same on every start and every build.
struct CollectionDef {
    long long id = 0;
    std::string learn;
    int topic = kNoTopic;  // kTopics index or kNoTopic
    int level = 0;         // kLevels index
    // Counted across translation languages, so the items in one of them can be fewer.
    long long words = 0;   // distinct headwords over all pairs of the language

    std::string topicFile() const { return topic == kNoTopic ? std::string() : kTopics[static_cast<std::size_t>(topic)].file; }
    std::string topicTitle() const { return topic == kNoTopic ? "Everyday words" : kTopics[static_cast<std::size_t>(topic)].title; }
    std::string categoryCode() const {
        if (topic == kNoTopic) return "everyday";
        std::string file = topicFile();
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return c == '.' ? '-' : std::tolower(c); });
        return file;
    }
    std::string levelName() const { return kLevels[static_cast<std::size_t>(level)]; }
    // Learned language en, topic 5 and level 1 give en-noun-animal-a1.
    std::string slug() const { return learn + "-" + categoryCode() + "-" + lowerLevel(); }
    // The level first ("A1 animals"): the app shows a collection's title in sentence case,
    // which would write a level after the first word in lower case ("Animals a1").
    std::string title() const {
        std::string topic = topicTitle();
        topic[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(topic[0])));
        return levelName() + " " + topic;
    }
    std::string description() const { return topicTitle() + " at level " + levelName(); }

private:
    std::string lowerLevel() const {
        std::string l = levelName();
        l[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(l[0])));
        return l;
    }
};

// The last four digits hold topic and level: en (149), noun.animal (5) and A1 (1) give 1490000 +
// 50 + 1 = 1490051. collectionOfId takes the number apart by the same factors, so the two must
// change together.
long long collectionId(long long language, int topic, int level) { return language * 10000 + topic * 10 + level; }

// The collections of a learned language, by topic then level.
std::vector<CollectionDef> collectionsOf(const Dictionary& d, const std::string& learn) {
    std::vector<CollectionDef> out;
    const long long language = languageNumber(learn);
    if (language < 0) return out;
    for (const auto& g : d.groupsOf(learn)) {
        const int level = levelNumber(g.level);
        if (level < 0 || g.words < kMinWords) continue;
        const int topic = topicNumber(g.topic);
        // The values are positional and must follow the field order of CollectionDef.
        out.push_back({collectionId(language, topic, level), learn, topic, level, g.words});
    }
    // wordMapOf relies on this order: it opens a new land when the topic changes.
    std::sort(out.begin(), out.end(), [](const CollectionDef& a, const CollectionDef& b) {
        return std::pair(a.topic, a.level) < std::pair(b.topic, b.level);
    });
    return out;
}

// Decodes the id, then looks the result up in the current catalogue, so a well-formed id whose
// group is missing or below kMinWords gives nullopt as well.
std::optional<CollectionDef> collectionOfId(const Dictionary& d, long long id) {
    const std::string learn = languageOfNumber(id / 10000);
    const int topic = static_cast<int>(id % 10000 / 10), level = static_cast<int>(id % 10);
    if (learn.empty() || level >= static_cast<int>(kLevels.size())) return std::nullopt;
    const auto pairs = d.pairs();
    // A language that no pair teaches stops here, before its groups are asked for.
    if (std::none_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == learn; })) return std::nullopt;
    for (const auto& c : collectionsOf(d, learn))
        if (c.topic == topic && c.level == level) return c;
    return std::nullopt;
}

// The sense ids of a collection's words in one translation language, most common first.
std::vector<long long> senseIdsOf(const Dictionary& d, const CollectionDef& c, const std::string& native,
                                  std::size_t limit = SIZE_MAX) {
    std::vector<long long> out;
    const auto words = d.learnerWords(c.learn, native);
    const std::string file = c.topicFile(), level = c.levelName();
    for (const auto& w : *words) {
        // Tested before a word is added, so a limit of 0 gives an empty list.
        if (out.size() == limit) break;
        if (w.level != level) continue;
        // Words without a topic are chosen the way topicNumber grouped them, by not being in
        // kTopics; for the other collections the file name itself must match.
        if (c.topic == kNoTopic ? topicNumber(w.topic) != kNoTopic : w.topic != file) continue;
        out.push_back(w.senseId);
    }
    return out;
}

// A missing parameter gives the fallback; text that is not a whole number from 1 to max gives -1,
// which the items route answers with a 400. With max 100, "100" passes while "0", "101" and an
// empty value do not.
long long numberParam(const httplib::Request& req, const char* key, long long fallback, long long max) {
    if (!req.has_param(key)) return fallback;
    const std::string text = req.get_param_value(key);
    // Nine digits at most keep std::stoll from throwing on a number out of range.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit)) return -1;
    const long long value = std::stoll(text);
    return value < 1 || value > max ? -1 : value;
}

Json refusal(const char* message) { return {{"error", "bad_request"}, {"message", message}}; }

// Has the same keys as a full map, so a client can read both alike. Even the levels list is empty,
// while a full map's begins with "Core".
Json emptyWordMap(const std::string& code) {
    return {{"language_code", code}, {"radius", 1000.0}, {"core_radius", 0.0}, {"levels", Json::array()},
            {"lands", Json::array()}, {"regions", Json::array()}, {"words", Json::array()}, {"links", Json::array()}};
}

// The word map of a pair: a land (angular sector) per topic, a ring per level around the core
// (the levels the collections have), a region per collection where its land meets its ring,
// its most common words at fixed positions inside, and links between the words whose senses
// name each other as antonyms ("opposite") or synonyms ("synonym").
Json wordMapOf(const Dictionary& d, const std::string& code, const std::string& translation) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kRadius = 1000, kCore = 200;
    const std::string learn = baseLanguage(code), native = baseLanguage(translation);
    std::vector<CollectionDef> collections;
    std::map<long long, std::vector<long long>> sensesOf;
    for (const auto& c : collectionsOf(d, learn)) {
        auto ids = senseIdsOf(d, c, native, kMapWordsPerRegion);
        // A collection without words in this translation language is left out before lands and
        // rings are counted, so it takes up no space.
        if (ids.empty()) continue;
        sensesOf[c.id] = std::move(ids);
        collections.push_back(c);
    }
    if (collections.empty()) return emptyWordMap(code);
    std::vector<int> topics, levels;
    for (const auto& c : collections) {
        if (std::find(topics.begin(), topics.end(), c.topic) == topics.end()) topics.push_back(c.topic);
        if (std::find(levels.begin(), levels.end(), c.level) == levels.end()) levels.push_back(c.level);
    }
    // Topics already arrive in order, but levels are met in whatever order the topics have them,
    // and the rings must run from the easiest outwards.
    std::sort(levels.begin(), levels.end());
    // Only the levels present share the 800 between core and rim: with A1 and B2 alone each ring
    // is 400 wide, and B2 runs from 600 to 1000.
    const double ring = (kRadius - kCore) / static_cast<double>(levels.size());
    // "Core" takes the first name, so there is one more level name than there are outer radii.
    Json levelNames = Json::array({"Core"}), radii = Json::array();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levelNames.push_back(kLevels[static_cast<std::size_t>(levels[i])]);
        radii.push_back(kCore + ring * static_cast<double>(i + 1));
    }
    Json lands = Json::array(), regions = Json::array(), words = Json::array(), links = Json::array();
    const double landSpan = 2 * kPi / static_cast<double>(topics.size());
    std::map<std::string, long long> senseByText;
    std::vector<long long> placed;
    for (const auto& c : collections) {
        const auto t = static_cast<std::size_t>(std::find(topics.begin(), topics.end(), c.topic) - topics.begin());
        // The ring is the position among the levels present, not the kLevels index, so a missing
        // level leaves no gap.
        const auto r = static_cast<std::size_t>(std::find(levels.begin(), levels.end(), c.level) - levels.begin());
        // With four topics a land spans pi/2, and the third (t = 2) runs from 0 to pi/2.
        const double a0 = -kPi + landSpan * static_cast<double>(t), a1 = a0 + landSpan;
        // Collections come by topic: a topic's first one opens its land.
        if (lands.empty() || lands.back()["code"] != c.categoryCode())
            lands.push_back({{"code", c.categoryCode()}, {"name", c.topicTitle()}, {"start_angle", a0},
                             {"end_angle", a1}, {"level_radii", radii}});
        const double r0 = kCore + ring * static_cast<double>(r), r1 = r0 + ring;
        const double mid = (a0 + a1) / 2, rMid = (r0 + r1) / 2;
        const Json items = d.itemsOf(sensesOf[c.id]);
        regions.push_back({{"collection_id", c.id}, {"slug", c.slug()}, {"title", c.title()}, {"level", c.levelName()},
                           {"land", c.categoryCode()}, {"start_angle", a0}, {"end_angle", a1}, {"inner_radius", r0},
                           {"outer_radius", r1}, {"center_x", rMid * std::cos(mid)}, {"center_y", rMid * std::sin(mid)},
                           {"word_count", items.size()}});
        const auto m = items.size();
        for (std::size_t j = 0; j < m; ++j) {
            const Json& item = items[j];
            // Spread by the golden ratio across the angle, evenly outwards.
            const double turn = std::fmod(static_cast<double>(j) * 0.6180339887498949, 1.0);
            const double a = a0 + (a1 - a0) * (0.06 + 0.88 * turn);
            // The factors leave 6% free at both borders. In a ring from 200 to 600 with four
            // words, j = 1 gives 0.06 + 0.88 * 1.5 / 4 = 0.39, a radius of 356.
            const double rr = r0 + (r1 - r0) * (0.06 + 0.88 * (static_cast<double>(j) + 0.5) / static_cast<double>(m));
            const long long sense = item.value("sense_id", 0LL);
            const std::string text = item.value("text", "");
            words.push_back({{"sense_id", sense}, {"collection_id", c.id}, {"text", text}, {"pos", item.value("pos", "")},
                             {"translation", item.value("lemma_translation", "")}, {"x", rr * std::cos(a)},
                             {"y", rr * std::sin(a)}});
            // emplace keeps the first sense placed for a text. A later word with the same text is
            // still drawn, but links that name the text lead to the first.
            senseByText.emplace(text, sense);
            placed.push_back(sense);
        }
    }
    // The pairs are directed: two senses that name each other get one link each way.
    std::set<std::pair<long long, long long>> linked;
    // Links need this second pass because a word can name one that was placed after it.
    for (const long long sense : placed) {
        const auto details = d.senseDetails(sense);
        if (!details) continue;
        const Json& s = (*details)["sense"];
        // Antonyms come first, so a target named in both lists is linked as "opposite".
        for (const auto& [key, kind] : {std::pair{"antonyms", "opposite"}, std::pair{"synonyms", "synonym"}}) {
            if (!s.contains(key) || !s[key].is_array()) continue;
            for (const auto& other : s[key]) {
                if (!other.is_string()) continue;
                const auto target = senseByText.find(other.get<std::string>());
                // Skips words that are not on this map and a text that leads back to the same
                // sense.
                if (target == senseByText.end() || target->second == sense) continue;
                if (!linked.emplace(sense, target->second).second) continue;
                links.push_back({{"source_sense_id", sense}, {"target_sense_id", target->second}, {"kind", kind}});
            }
        }
    }
    return {{"language_code", code}, {"radius", kRadius}, {"core_radius", kCore}, {"levels", levelNames},
            {"lands", lands}, {"regions", regions}, {"words", words}, {"links", links}};
}

}  // namespace

// The handlers keep a reference to the dictionary, so it must outlive the server.
void addCollectionRoutes(httplib::Server& http, const Dictionary& d, const RouteGuard& wrap) {
    using httplib::Request;
    using httplib::Response;
    const std::string base = "/api/v1/public/collections";

    http.Get(base, wrap([&d](const Request& req, Response& res) {
        const std::string code = req.get_param_value("language_code");
        if (code.empty()) return sendJson(res, 400, refusal("language_code is required"));
        Json out = Json::array();
        for (const auto& c : collectionsOf(d, baseLanguage(code))) {
            out.push_back({{"id", c.id},
                           {"master_collection_slug", c.slug()},
                           {"title", c.title()},
                           {"description", c.description()},
                           {"total_items", c.words},
                           {"category", {{"code", c.categoryCode()}, {"title", c.topicTitle()}}},
                           {"image_url", nullptr},
                           {"image_thumb_url", nullptr}});
        }
        sendJson(res, 200, out);
    }));

    // Eighteen digits fit a long long, so std::stoll cannot throw on a matched id.
    http.Get(base + R"(/(\d{1,18})/items)", wrap([&d](const Request& req, Response& res) {
        const auto c = collectionOfId(d, std::stoll(req.matches[1].str()));
        if (!c) return sendJson(res, 404, {{"error", "not_found"}, {"message", "No such collection"}});
        const long long page = numberParam(req, "page", 1, 100000);
        const long long pageSize = numberParam(req, "page_size", 20, 100);
        if (page < 1 || pageSize < 1) return sendJson(res, 400, refusal("page and page_size must be positive"));
        // A translation language the data lacks for this language gives an empty last page.
        const auto all = senseIdsOf(d, *c, baseLanguage(req.get_param_value("translation_language_code")));
        // With the limits above this stays under ten million. A page past the end starts beyond
        // the list and simply gets no items.
        const auto first = static_cast<std::size_t>((page - 1) * pageSize);
        std::vector<long long> chosen;
        for (std::size_t i = first; i < all.size() && chosen.size() < static_cast<std::size_t>(pageSize); ++i)
            chosen.push_back(all[i]);
        // With 45 words and 20 a page, page 2 gives 20 + 20 < 45, so more follow; page 3 gives 40
        // + 5, so it is the last.
        const bool hasNext = first + chosen.size() < all.size();
        sendJson(res, 200, {{"items", d.itemsOf(chosen)}, {"has_next", hasNext}, {"page", page}, {"page_size", pageSize}});
    }));

    // A map is the same until the dictionary changes: each pair's is made once.
    auto maps = std::make_shared<std::pair<std::mutex, std::map<std::pair<std::string, std::string>, Json>>>();
    // The handler's copy of the shared pointer keeps the cache alive after this function returns.
    http.Get(base + "/word-map", wrap([&d, maps](const Request& req, Response& res) {
        const std::string code = req.get_param_value("language_code");
        const std::string translation = req.get_param_value("translation_language_code");
        if (code.empty() || translation.empty())
            return sendJson(res, 400, refusal("language_code and translation_language_code are required"));
        // Answered ahead of the cache, so pairs that are not served add no entries to it.
        if (!d.serves(code, translation)) return sendJson(res, 200, emptyWordMap(code));
        // Uses the codes as requested, not their base form, because the stored map repeats
        // language_code.
        const auto key = std::make_pair(code, translation);
        {
            std::lock_guard lock(maps->first);
            if (const auto it = maps->second.find(key); it != maps->second.end()) return sendJson(res, 200, it->second);
        }
        // Built without the lock, so a slow build does not hold up replies for cached pairs. Two
        // early requests for the same pair may both build it; emplace then keeps the one stored
        // first.
        Json map = wordMapOf(d, code, translation);
        // Must come before the map is moved into the cache.
        sendJson(res, 200, map);
        std::lock_guard lock(maps->first);
        maps->second.emplace(key, std::move(map));
    }));
}

}  // namespace devbackend
