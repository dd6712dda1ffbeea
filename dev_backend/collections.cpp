#include "collections.h"
#include "json_answer.h"

#include <httplib.h>

#include <algorithm>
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

    http.Get(base + "/word-map", wrap([](const Request& req, Response& res) {
        sendJson(res, 200,
             {{"language_code", req.get_param_value("language_code")},
              {"translation_language_code", req.get_param_value("translation_language_code")},
              {"lands", Json::array()}});
    }));
}

}  // namespace devbackend
