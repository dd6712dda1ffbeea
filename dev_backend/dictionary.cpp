#include "dictionary.h"
#include "json_answer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <set>

namespace devbackend {

namespace {

using Json = nlohmann::json;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string base(const std::string& code) { return lower(code.substr(0, code.find_first_of("-_"))); }

std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> unhex(const std::string& s) {
    if (s.size() % 2) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const auto v = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int a = v(s[i]), b = v(s[i + 1]);
        if (a < 0 || b < 0) return std::nullopt;
        out += static_cast<char>(a * 16 + b);
    }
    return out;
}

Json bodyOf(const httplib::Request& req) {
    Json j = Json::parse(req.body, nullptr, false);
    return j.is_object() ? j : Json::object();
}

long long intOr(const Json& j, const char* key, long long fallback) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<long long>() : fallback;
}

std::vector<long long> ids(const Json& j, const char* key) {
    std::vector<long long> out;
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& v : *it) {
        if (v.is_number_integer()) out.push_back(v.get<long long>());
    }
    return out;
}

}  // namespace

Dictionary Dictionary::load(const std::filesystem::path& file) {
    Dictionary d;
    std::ifstream in(file);
    if (!in) return d;
    const Json j = Json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) return d;
    d.fromTag_ = j.value("language_code", "");
    d.toTag_ = j.value("translation_language_code", "");
    d.from_ = base(d.fromTag_);
    d.to_ = base(d.toTag_);
    d.entries_ = j["entries"];
    for (std::size_t e = 0; e < d.entries_.size(); ++e) {
        d.byLemma_[lower(d.entries_[e].value("lemma", ""))] = e;
        const Json& lexemes = d.entries_[e]["lexemes"];
        for (std::size_t l = 0; l < lexemes.size(); ++l) {
            const Json& senses = lexemes[l]["senses"];
            for (std::size_t s = 0; s < senses.size(); ++s) d.bySense_[senses[s].value("id", 0LL)] = {e, l, s};
        }
    }
    std::set<std::string> forwardSeen, reverseSeen;
    for (const auto& entry : d.entries_) {
        for (const auto& lexeme : entry["lexemes"]) {
            if (lexeme["senses"].empty()) continue;
            const Json& sense = lexeme["senses"][0];
            const auto& t = sense["lexeme_translations"];
            const std::string lemma = lexeme.value("lemma", "");
            const std::string translation = t.empty() ? std::string() : t[0].get<std::string>();
            const long long id = sense.value("id", 0LL);
            if (forwardSeen.insert(lower(trim(lemma))).second)
                d.forward_.push_back({id, lemma, translation, lexeme.value("pos_code", ""), sense["transcriptions"]});
            // The reverse headword: the first word of the first translation ("acta, certificado").
            const std::string word = trim(translation.substr(0, translation.find(',')));
            if (!word.empty() && reverseSeen.insert(lower(word)).second) {
                d.reverse_.push_back({id, word, lemma, lexeme.value("pos_code", ""), Json::object()});
                d.reverseText_[id] = word;
            }
        }
    }
    return d;
}

bool Dictionary::serves(const std::string& from, const std::string& to) const {
    return !from_.empty() && base(from) == from_ && base(to) == to_;
}

bool Dictionary::servesReverse(const std::string& from, const std::string& to) const {
    return !from_.empty() && base(from) == to_ && base(to) == from_;
}

Json Dictionary::answer(const std::string& text, const std::string& from, const std::string& to, Json results) const {
    return Json{{"text", text}, {"language_code", from}, {"translation_language_code", to}, {"results", std::move(results)}};
}

Json Dictionary::notFound(const std::string& text, const std::string& from, const std::string& to) const {
    Json a = answer(text, from, to, Json::array());
    a["validation_error"] = {{"code", "word_not_found"},
                             {"message", "No dictionary entry for \"" + text + "\""},
                             {"detected_language", nullptr},
                             {"expected_language", from}};
    return a;
}

Json Dictionary::lookup(const std::string& text, const std::string& from, const std::string& to) const {
    const std::string key = lower(trim(text));
    const auto it = byLemma_.find(key);
    if (!serves(from, to) || it == byLemma_.end()) return notFound(text, from, to);
    return answer(text, from, to, entries_[it->second]["lexemes"]);
}

Json Dictionary::reverseLookup(const std::string& text, const std::string& from, const std::string& to) const {
    const std::string key = lower(trim(text));
    Json results = Json::array();
    if (serves(from, to)) {
        for (const auto& entry : entries_) {
            for (const auto& lexeme : entry["lexemes"]) {
                Json kept = lexeme;
                kept["senses"] = Json::array();
                for (const auto& sense : lexeme["senses"]) {
                    const auto& t = sense["lexeme_translations"];
                    if (std::any_of(t.begin(), t.end(), [&](const Json& v) { return lower(v.get<std::string>()) == key; }))
                        kept["senses"].push_back(sense);
                }
                if (!kept["senses"].empty()) results.push_back(std::move(kept));
            }
        }
    }
    if (results.empty()) return notFound(text, from, to);
    return answer(text, from, to, std::move(results));
}

Json Dictionary::pairLookup(const std::string& text, const std::string& translation, const std::string& pos,
                            const std::string& from, const std::string& to) const {
    Json all = lookup(text, from, to);
    if (all.contains("validation_error")) return all;
    const std::string wanted = lower(trim(translation));
    Json results = Json::array();
    for (const auto& lexeme : all["results"]) {
        if (!pos.empty() && lexeme.value("pos_code", "") != pos) continue;
        Json kept = lexeme;
        kept["senses"] = Json::array();
        for (const auto& sense : lexeme["senses"]) {
            for (const auto& t : sense["lexeme_translations"]) {
                if (lower(t.get<std::string>()) == wanted) {
                    kept["senses"].push_back(sense);
                    break;
                }
            }
        }
        if (!kept["senses"].empty()) results.push_back(std::move(kept));
    }
    if (results.empty()) return notFound(text, from, to);
    return answer(text, from, to, std::move(results));
}

Json Dictionary::initialLookup(const std::string& text, const std::string& from, const std::string& to) const {
    Json full = lookup(text, from, to);
    if (full.contains("validation_error")) {
        full["phase"] = "complete";
        full["continuation"] = {{"required", false}};
        return full;
    }
    Json partial = Json::array();
    bool more = false;
    std::vector<long long> lexemeIds, senseIds;
    for (const auto& lexeme : full["results"]) {
        Json first = lexeme;
        more = more || lexeme["senses"].size() > 1;
        first["senses"] = Json::array();
        if (!lexeme["senses"].empty()) {
            first["senses"].push_back(lexeme["senses"][0]);
            senseIds.push_back(lexeme["senses"][0].value("id", 0LL));
        }
        lexemeIds.push_back(lexeme.value("id", 0LL));
        partial.push_back(std::move(first));
    }
    Json a = answer(text, from, to, std::move(partial));
    a["phase"] = more ? "initial" : "complete";
    a["progress"] = {{"returned_lexeme_ids", lexemeIds},
                     {"returned_sense_ids", senseIds},
                     {"needs_lexeme_discovery", false},
                     {"needs_enrichment", more},
                     {"needs_translation_completion", false}};
    a["continuation"] = {{"required", more}};
    if (more) a["continuation"]["token"] = hex(from + '\t' + to + '\t' + text);
    return a;
}

std::optional<Json> Dictionary::completeLookup(const std::string& token) const {
    const auto plain = unhex(token);
    if (!plain) return std::nullopt;
    const auto a = plain->find('\t');
    const auto b = a == std::string::npos ? a : plain->find('\t', a + 1);
    if (b == std::string::npos) return std::nullopt;
    Json full = lookup(plain->substr(b + 1), plain->substr(0, a), plain->substr(a + 1, b - a - 1));
    full["phase"] = "complete";
    full["continuation"] = {{"required", false}};
    return full;
}

std::optional<Json> Dictionary::senseDetails(long long senseId) const {
    const auto it = bySense_.find(senseId);
    if (it == bySense_.end()) return std::nullopt;
    const Json& lexeme = entries_[it->second.entry]["lexemes"][it->second.lexeme];
    const Json& sense = lexeme["senses"][it->second.sense];
    return Json{{"id", lexeme["id"]},
                {"language_code", fromTag_},
                {"translation_language_code", toTag_},
                {"lemma", lexeme["lemma"]},
                {"pos", lexeme["pos_code"]},
                {"prefix", ""},
                {"postfix", ""},
                {"sense",
                 {{"id", sense["id"]},
                  {"text", sense["text"]},
                  {"sense_text_translation", ""},
                  {"transcriptions", sense["transcriptions"]},
                  {"examples", sense["examples"]},
                  {"lexeme_translations", sense["lexeme_translations"]},
                  {"synonyms", sense["synonyms"]},
                  {"antonyms", sense["antonyms"]},
                  {"collocations", Json::array()}}}};
}

std::optional<Json> Dictionary::senseDetails(long long senseId, const std::string& from, const std::string& to) const {
    if (from.empty() || serves(from, to)) return senseDetails(senseId);
    if (!servesReverse(from, to)) return std::nullopt;
    const auto word = reverseText_.find(senseId);
    if (word == reverseText_.end()) return std::nullopt;
    auto details = senseDetails(senseId);
    if (!details) return std::nullopt;
    Json& sense = (*details)["sense"];
    const Json english = (*details)["lemma"];
    (*details)["language_code"] = toTag_;
    (*details)["translation_language_code"] = fromTag_;
    (*details)["lemma"] = word->second;
    // The English sounds, examples and related words do not belong to the Spanish headword.
    sense["lexeme_translations"] = Json::array({english});
    sense["transcriptions"] = Json::object();
    sense["examples"] = Json::array();
    sense["synonyms"] = Json::array();
    sense["antonyms"] = Json::array();
    return details;
}

Json Dictionary::learnerPage(const std::vector<long long>& excluded, long long page, long long pageSize,
                             const std::string& from, const std::string& to) const {
    static const std::vector<LearnerItem> none;
    const auto& all = serves(from, to) ? forward_ : servesReverse(from, to) ? reverse_ : none;
    Json items = Json::array();
    long long skip = (page - 1) * pageSize;
    bool hasNext = false;
    for (const auto& item : all) {
        if (std::find(excluded.begin(), excluded.end(), item.senseId) != excluded.end()) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        if (static_cast<long long>(items.size()) == pageSize) {
            hasNext = true;
            break;
        }
        items.push_back({{"sense_id", item.senseId},
                         {"text", item.text},
                         {"lemma_translation", item.translation},
                         {"pos", item.pos},
                         {"transcriptions", item.transcriptions},
                         {"prefix", ""},
                         {"postfix", ""}});
    }
    return {{"items", items}, {"has_next", hasNext}, {"page", page}, {"page_size", pageSize}};
}

Json Dictionary::dailySense(long long dayNumber, const std::string& from, const std::string& to) const {
    if (from.empty()) {
        if (bySense_.empty()) return Json::object();
        auto it = bySense_.begin();
        std::advance(it, static_cast<long long>(static_cast<unsigned long long>(dayNumber) % bySense_.size()));
        return *senseDetails(it->first);
    }
    // A word of the asked direction: a headword of the learned language with its translation.
    static const std::vector<LearnerItem> none;
    const auto& all = serves(from, to) ? forward_ : servesReverse(from, to) ? reverse_ : none;
    if (all.empty()) return Json::object();
    const auto& item = all[static_cast<std::size_t>(static_cast<unsigned long long>(dayNumber) % all.size())];
    auto details = senseDetails(item.senseId, from, to);
    return details ? *details : Json::object();
}

Json Dictionary::sensePage(const std::vector<long long>& excluded, long long page, long long pageSize) const {
    Json items = Json::array();
    long long skip = (page - 1) * pageSize;
    bool hasNext = false;
    for (const auto& entry : entries_) {
        for (const auto& lexeme : entry["lexemes"]) {
            if (lexeme["senses"].empty()) continue;
            const Json& sense = lexeme["senses"][0];
            const long long id = sense.value("id", 0LL);
            if (std::find(excluded.begin(), excluded.end(), id) != excluded.end()) continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            if (static_cast<long long>(items.size()) == pageSize) {
                hasNext = true;
                break;
            }
            const auto& t = sense["lexeme_translations"];
            items.push_back({{"sense_id", id},
                             {"text", lexeme["lemma"]},
                             {"lemma_translation", t.empty() ? Json("") : t[0]},
                             {"pos", lexeme["pos_code"]},
                             {"transcriptions", sense["transcriptions"]},
                             {"prefix", ""},
                             {"postfix", ""}});
        }
        if (hasNext) break;
    }
    return {{"items", items}, {"has_next", hasNext}, {"page", page}, {"page_size", pageSize}};
}

std::string Dictionary::translate(const std::string& text) const {
    const auto it = byLemma_.find(lower(trim(text)));
    if (it == byLemma_.end()) return {};
    for (const auto& lexeme : entries_[it->second]["lexemes"]) {
        for (const auto& sense : lexeme["senses"]) {
            if (!sense["lexeme_translations"].empty()) return sense["lexeme_translations"][0].get<std::string>();
        }
    }
    return {};
}

std::string Dictionary::respell(const std::string& transcription, const std::string& from, const std::string& reader) {
    if (base(from) != "en" || base(reader) != "es" || transcription.empty()) return {};
    // Longest sounds first; marks of stress and length are dropped.
    static const std::vector<std::pair<std::string, std::string>> sounds{
        {"tʃ", "ch"}, {"dʒ", "y"}, {"aɪ", "ai"}, {"aʊ", "au"}, {"eɪ", "ei"}, {"oʊ", "ou"}, {"ɔɪ", "oi"},
        {"ʃ", "sh"},  {"ʒ", "sh"}, {"θ", "z"},   {"ð", "d"},   {"ŋ", "ng"},  {"æ", "a"},   {"ɑ", "a"},
        {"ʌ", "a"},   {"ə", "e"},  {"ɚ", "er"},  {"ɛ", "e"},   {"ɜ", "e"},   {"ɪ", "i"},   {"ʊ", "u"},
        {"ɔ", "o"},   {"ɒ", "o"},  {"ɹ", "r"},   {"ɡ", "g"},   {"j", "y"},   {"w", "u"},   {"h", "j"},
        {"ˈ", ""},    {"ˌ", ""},   {"ː", ""},    {"/", ""},    {"[", ""},    {"]", ""},
    };
    std::string out;
    for (std::size_t i = 0; i < transcription.size();) {
        bool matched = false;
        for (const auto& [ipa, letters] : sounds) {
            if (transcription.compare(i, ipa.size(), ipa) == 0) {
                out += letters;
                i += ipa.size();
                matched = true;
                break;
            }
        }
        if (!matched) out += transcription[i++];
    }
    return trim(out);
}

void addDictionaryRoutes(httplib::Server& http, const Dictionary& d, const RouteGuard& wrap) {
    using httplib::Request;
    using httplib::Response;
    const std::string v1 = "/api/v1/public/dictionaries";
    const std::string v2 = "/api/v2/public/dictionaries";
    auto q = [](const Request& req, const char* key) { return req.get_param_value(key); };

    http.Get(v1 + "/lookup", wrap([&d, q](const Request& req, Response& res) {
        sendJson(res, 200, d.lookup(q(req, "text"), q(req, "source_language_code"), q(req, "translation_language_code")));
    }));
    http.Get(v1 + "/lookup/reverse", wrap([&d, q](const Request& req, Response& res) {
        sendJson(res, 200,
             d.reverseLookup(q(req, "text"), q(req, "source_language_code"), q(req, "translation_language_code")));
    }));
    http.Get(v1 + "/lookup/pair", wrap([&d, q](const Request& req, Response& res) {
        sendJson(res, 200,
             d.pairLookup(q(req, "text"), q(req, "translation_text"), q(req, "pos_code"), q(req, "language_code"),
                          q(req, "translation_language_code")));
    }));
    http.Post(v2 + "/lookup/initial", wrap([&d](const Request& req, Response& res) {
        const Json b = bodyOf(req);
        sendJson(res, 200,
             d.initialLookup(b.value("text", ""), b.value("source_language_code", ""),
                             b.value("translation_language_code", "")));
    }));
    http.Post(v2 + "/lookup/complete", wrap([&d](const Request& req, Response& res) {
        const auto done = d.completeLookup(bodyOf(req).value("token", ""));
        if (!done) return sendJson(res, 400, {{"error", "invalid_token"}, {"message", "Unknown continuation token"}});
        sendJson(res, 200, *done);
    }));
    http.Get(v1 + "/senses/daily", wrap([&d, q](const Request& req, Response& res) {
        const auto days = std::chrono::duration_cast<std::chrono::hours>(
                              std::chrono::system_clock::now().time_since_epoch()).count() / 24;
        sendJson(res, 200, d.dailySense(days, q(req, "language_code"), q(req, "translation_language_code")));
    }));
    http.Post(v1 + "/senses/batch", wrap([&d](const Request& req, Response& res) {
        Json out = Json::array();
        const Json b = bodyOf(req);
        const std::string from = b.value("language_code", ""), to = b.value("translation_language_code", "");
        for (const auto id : ids(b, "sense_ids")) {
            if (auto one = d.senseDetails(id, from, to)) out.push_back(std::move(*one));
        }
        sendJson(res, 200, out);
    }));
    http.Post(v1 + "/senses/search", wrap([&d](const Request& req, Response& res) {
        const Json b = bodyOf(req);
        const long long page = std::max(1LL, intOr(b, "page", 1));
        const long long size = std::clamp(intOr(b, "page_size", 15), 1LL, 100LL);
        sendJson(res, 200, d.learnerPage(ids(b, "exclude_sense_ids"), page, size, b.value("language_code", ""),
                                         b.value("translation_language_code", "")));
    }));
    http.Post(v1 + "/senses/onboarding-picks", wrap([&d](const Request& req, Response& res) {
        const Json b = bodyOf(req);
        Json page = d.learnerPage(ids(b, "exclude_sense_ids"), 1, std::clamp(intOr(b, "limit", 18), 1LL, 100LL),
                                  b.value("language_code", ""), b.value("translation_language_code", ""));
        page["has_next"] = false;
        sendJson(res, 200, page);
    }));
    http.Get(v1 + R"(/senses/(\d{1,18}))", wrap([&d, q](const Request& req, Response& res) {
        const auto one =
            d.senseDetails(std::stoll(req.matches[1].str()), q(req, "language_code"), q(req, "translation_language_code"));
        if (!one) return sendJson(res, 404, {{"error", "not_found"}, {"message", "No such sense"}});
        sendJson(res, 200, *one);
    }));
    http.Post(v1 + "/translations", wrap([&d](const Request& req, Response& res) {
        const Json b = bodyOf(req);
        // Texts of senses are translated by their headword; stored definitions and examples
        // have no translation here.
        const std::string text = b.value("target", "") == "sense" && b.contains("text") ? d.translate(b.value("text", "")) : "";
        sendJson(res, 200, {{"translation", text}});
    }));
    http.Post(v1 + "/respellings", wrap([](const Request& req, Response& res) {
        const Json b = bodyOf(req);
        Json items = Json::array();
        if (b.contains("items") && b["items"].is_array()) {
            for (const auto& item : b["items"]) {
                const std::string t = item.is_object() ? item.value("transcription", "") : "";
                const std::string r = Dictionary::respell(t, b.value("language_code", ""), b.value("reader_language_code", ""));
                items.push_back({{"respelling", r.empty() ? Json(nullptr) : Json(r)}});
            }
        }
        sendJson(res, 200, {{"items", items}});
    }));
}

}  // namespace devbackend
