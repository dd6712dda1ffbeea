#include "collections.h"
#include "json_answer.h"

#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace devbackend {

namespace {

using Json = nlohmann::json;

struct CollectionDef {
    long long id;
    const char* slug;
    const char* title;
    const char* titleEs;
    const char* description;
    const char* descriptionEs;
    const char* pos;  // the items' part of speech; empty for every word
    const char* categoryCode;  // empty: the entry has no category
    const char* categoryTitle;
    const char* categoryTitleEs;
};

const std::vector<CollectionDef>& definitions() {
    static const std::vector<CollectionDef> list{
        {101, "everyday-nouns", "Everyday nouns", "Sustantivos de cada día", "Things and people around you",
         "Cosas y personas a tu alrededor", "noun", "basics", "Basics", "Básico"},
        {102, "common-verbs", "Common verbs", "Verbos comunes", "What people do every day", "Lo que hacemos cada día",
         "verb", "basics", "Basics", "Básico"},
        {103, "describing-words", "Describing words", "Palabras para describir", "Adjectives and adverbs",
         "Adjetivos y adverbios", "adj", "grammar", "Grammar", "Gramática"},
        {104, "all-words", "All words", "Todas las palabras", "Every word of the dictionary",
         "Todas las palabras del diccionario", "", "", "", ""},
    };
    return list;
}

long long numberParam(const httplib::Request& req, const char* key, long long fallback, long long max) {
    if (!req.has_param(key)) return fallback;
    const std::string text = req.get_param_value(key);
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit)) return -1;
    const long long value = std::stoll(text);
    return value < 1 || value > max ? -1 : value;
}

bool startsWithLanguage(const std::string& code, const std::string& base) {
    return code == base || code.rfind(base + "-", 0) == 0 || code.rfind(base + "_", 0) == 0;
}

// Every item of a collection, in dictionary order.
Json itemsOf(const Dictionary& d, const CollectionDef& def) {
    const Json all = d.sensePage({}, 1, 100000)["items"];
    if (!*def.pos) return all;
    Json out = Json::array();
    const std::string pos = def.pos;
    for (const auto& item : all) {
        const std::string p = item.value("pos", "");
        if (p == pos || (pos == "adj" && p == "adv")) out.push_back(item);
    }
    return out;
}

Json refusal(const char* message) { return {{"error", "bad_request"}, {"message", message}}; }

Json emptyWordMap(const std::string& code) {
    return {{"language_code", code}, {"radius", 1000.0}, {"core_radius", 0.0}, {"levels", Json::array()},
            {"lands", Json::array()}, {"regions", Json::array()}, {"words", Json::array()}, {"links", Json::array()}};
}

// The word map of the collections: a land (angular sector) per category and one more for
// the collections without, a region per collection in one of two rings around the core, a
// word per item at fixed positions inside its region, and links between the words whose
// senses name each other as antonyms ("opposite") or synonyms ("synonym").
Json wordMapOf(const Dictionary& d, const std::string& code) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kRadius = 1000, kCore = 200, kMiddle = 600;
    std::vector<std::string> landCodes;
    std::vector<std::string> landNames;
    std::vector<std::vector<const CollectionDef*>> landCollections;
    for (const auto& def : definitions()) {
        const std::string landCode = *def.categoryCode ? def.categoryCode : "other";
        auto it = std::find(landCodes.begin(), landCodes.end(), landCode);
        if (it == landCodes.end()) {
            landCodes.push_back(landCode);
            landNames.push_back(*def.categoryCode ? def.categoryTitle : "Other");
            landCollections.emplace_back();
            it = landCodes.end() - 1;
        }
        landCollections[static_cast<std::size_t>(it - landCodes.begin())].push_back(&def);
    }
    const char* levelNames[] = {"A1", "A2"};
    Json lands = Json::array(), regions = Json::array(), words = Json::array(), links = Json::array();
    std::map<std::string, long long> senseByText;
    std::vector<long long> senses;
    const double landSpan = 2 * kPi / static_cast<double>(landCodes.size());
    for (std::size_t l = 0; l < landCodes.size(); ++l) {
        const double start = -kPi + landSpan * static_cast<double>(l);
        const double end = start + landSpan;
        lands.push_back({{"code", landCodes[l]}, {"name", landNames[l]}, {"start_angle", start}, {"end_angle", end},
                         {"level_radii", {kMiddle, kRadius}}});
        // Collections alternate between the inner and the outer ring; each ring shares the
        // land's angle among its collections.
        const auto& collections = landCollections[l];
        for (int ring = 0; ring < 2; ++ring) {
            std::vector<const CollectionDef*> inRing;
            for (std::size_t i = static_cast<std::size_t>(ring); i < collections.size(); i += 2) inRing.push_back(collections[i]);
            for (std::size_t k = 0; k < inRing.size(); ++k) {
                const CollectionDef& def = *inRing[k];
                const double a0 = start + landSpan * static_cast<double>(k) / static_cast<double>(inRing.size());
                const double a1 = start + landSpan * static_cast<double>(k + 1) / static_cast<double>(inRing.size());
                const double r0 = ring == 0 ? kCore : kMiddle;
                const double r1 = ring == 0 ? kMiddle : kRadius;
                const double mid = (a0 + a1) / 2, rMid = (r0 + r1) / 2;
                const Json items = itemsOf(d, def);
                regions.push_back({{"collection_id", def.id}, {"slug", def.slug}, {"title", def.title},
                                   {"level", levelNames[ring]}, {"land", landCodes[l]}, {"start_angle", a0},
                                   {"end_angle", a1}, {"inner_radius", r0}, {"outer_radius", r1},
                                   {"center_x", rMid * std::cos(mid)}, {"center_y", rMid * std::sin(mid)},
                                   {"word_count", items.size()}});
                const auto m = items.size();
                for (std::size_t j = 0; j < m; ++j) {
                    const Json& item = items[j];
                    // Spread by the golden ratio across the angle, evenly outwards.
                    const double turn = std::fmod(static_cast<double>(j) * 0.6180339887498949, 1.0);
                    const double a = a0 + (a1 - a0) * (0.06 + 0.88 * turn);
                    const double r = r0 + (r1 - r0) * (0.06 + 0.88 * (static_cast<double>(j) + 0.5) / static_cast<double>(m));
                    const long long sense = item.value("sense_id", 0LL);
                    const std::string text = item.value("text", "");
                    words.push_back({{"sense_id", sense}, {"collection_id", def.id}, {"text", text},
                                     {"pos", item.value("pos", "")}, {"translation", item.value("lemma_translation", "")},
                                     {"x", r * std::cos(a)}, {"y", r * std::sin(a)}});
                    senseByText.emplace(text, sense);
                    if (std::find(senses.begin(), senses.end(), sense) == senses.end()) senses.push_back(sense);
                }
            }
        }
    }
    std::set<std::pair<long long, long long>> linked;
    for (const long long sense : senses) {
        const auto details = d.senseDetails(sense);
        if (!details) continue;
        const Json& s = (*details)["sense"];
        for (const auto& [key, kind] : {std::pair{"antonyms", "opposite"}, std::pair{"synonyms", "synonym"}}) {
            if (!s.contains(key) || !s[key].is_array()) continue;
            for (const auto& other : s[key]) {
                if (!other.is_string()) continue;
                const auto target = senseByText.find(other.get<std::string>());
                if (target == senseByText.end() || target->second == sense) continue;
                if (!linked.emplace(sense, target->second).second) continue;
                links.push_back({{"source_sense_id", sense}, {"target_sense_id", target->second}, {"kind", kind}});
            }
        }
    }
    return {{"language_code", code}, {"radius", kRadius}, {"core_radius", kCore}, {"levels", {"Core", "A1", "A2"}},
            {"lands", lands}, {"regions", regions}, {"words", words}, {"links", links}};
}

}  // namespace

void addCollectionRoutes(httplib::Server& http, const Dictionary& d, std::string learnedLanguage,
                         const RouteGuard& wrap) {
    using httplib::Request;
    using httplib::Response;
    const std::string base = "/api/v1/public/collections";

    http.Get(base, wrap([&d, learnedLanguage](const Request& req, Response& res) {
        const std::string code = req.get_param_value("language_code");
        if (code.empty()) return sendJson(res, 400, refusal("language_code is required"));
        const bool spanish = startsWithLanguage(req.get_param_value("ui_language"), "es");
        Json out = Json::array();
        if (!startsWithLanguage(code, learnedLanguage)) return sendJson(res, 200, out);
        for (const auto& def : definitions()) {
            Json entry{{"id", def.id},
                       {"master_collection_slug", def.slug},
                       {"title", def.title},
                       {"description", def.description},
                       {"total_items", itemsOf(d, def).size()},
                       {"image_url", nullptr},
                       {"image_thumb_url", nullptr}};
            if (*def.categoryCode) {
                Json category{{"code", def.categoryCode}, {"title", def.categoryTitle}};
                if (spanish) category["localized_title"] = def.categoryTitleEs;
                entry["category"] = category;
            }
            if (spanish) {
                entry["localized_title"] = def.titleEs;
                entry["localized_description"] = def.descriptionEs;
            }
            out.push_back(entry);
        }
        sendJson(res, 200, out);
    }));

    http.Get(base + R"(/(\d{1,18})/items)", wrap([&d](const Request& req, Response& res) {
        const long long id = std::stoll(req.matches[1].str());
        const auto def = std::find_if(definitions().begin(), definitions().end(),
                                      [id](const CollectionDef& c) { return c.id == id; });
        if (def == definitions().end()) return sendJson(res, 404, {{"error", "not_found"}, {"message", "No such collection"}});
        const long long page = numberParam(req, "page", 1, 100000);
        const long long pageSize = numberParam(req, "page_size", 20, 100);
        if (page < 1 || pageSize < 1) return sendJson(res, 400, refusal("page and page_size must be positive"));
        const Json all = itemsOf(d, *def);
        Json items = Json::array();
        const auto first = static_cast<std::size_t>((page - 1) * pageSize);
        for (std::size_t i = first; i < all.size() && items.size() < static_cast<std::size_t>(pageSize); ++i)
            items.push_back(all[i]);
        const bool hasNext = first + items.size() < all.size();
        sendJson(res, 200, {{"items", items}, {"has_next", hasNext}, {"page", page}, {"page_size", pageSize}});
    }));

    http.Get(base + "/word-map", wrap([&d, learnedLanguage](const Request& req, Response& res) {
        const std::string code = req.get_param_value("language_code");
        const std::string translation = req.get_param_value("translation_language_code");
        if (code.empty() || translation.empty())
            return sendJson(res, 400, refusal("language_code and translation_language_code are required"));
        const bool served = startsWithLanguage(code, learnedLanguage) &&
                            startsWithLanguage(translation, d.translationLanguage());
        sendJson(res, 200, served ? wordMapOf(d, code) : emptyWordMap(code));
    }));
}

}  // namespace devbackend
