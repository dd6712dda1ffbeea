#pragma once
// The dictionary family of the development backend (under /api/v1/public/dictionaries and
// the progressive lookup under /api/v2): lookups, sense details, sense pages, translations
// and respellings, answered from the project's own fixture (dictionary_<from>_<to>.json in
// the static data folder). Read-only after loading, so handlers need no lock.
#include "route_guard.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace devbackend {

class Dictionary {
public:
    using Json = nlohmann::json;

    // An empty dictionary when the file is missing or unreadable.
    static Dictionary load(const std::filesystem::path& file);

    // A lookup answer ("results", "validation_error" when nothing fits).
    Json lookup(const std::string& text, const std::string& from, const std::string& to) const;
    Json reverseLookup(const std::string& text, const std::string& from, const std::string& to) const;
    Json pairLookup(const std::string& text, const std::string& translation, const std::string& pos,
                    const std::string& from, const std::string& to) const;
    // The first sense of each lexeme and a continuation token when there is more.
    Json initialLookup(const std::string& text, const std::string& from, const std::string& to) const;
    // Nothing for a token this backend did not give.
    std::optional<Json> completeLookup(const std::string& token) const;
    std::optional<Json> senseDetails(long long senseId) const;
    // The details in the asked direction: the fixture's own, or the reverse one (the sense's
    // first Spanish word as the headword, the English headword as its translation). None for
    // a pair the fixture cannot serve.
    std::optional<Json> senseDetails(long long senseId, const std::string& from, const std::string& to) const;
    // The day's sense: one of the asked direction (a headword of `from` translated into
    // `to`; an empty object for a direction the dictionary does not serve), or of any
    // direction when `from` is empty.
    Json dailySense(long long dayNumber, const std::string& from = {}, const std::string& to = {}) const;
    Json sensePage(const std::vector<long long>& excluded, long long page, long long pageSize) const;
    // A page of words to learn in `from` with translations into `to`: one sense per headword,
    // no headword twice; the reverse of the fixture's direction is served too, other pairs
    // get an empty last page.
    Json learnerPage(const std::vector<long long>& excluded, long long page, long long pageSize,
                     const std::string& from, const std::string& to) const;
    std::string translate(const std::string& text) const;
    // A spelling of an English transcription for a Spanish reader; empty for other pairs.
    static std::string respell(const std::string& transcription, const std::string& from, const std::string& reader);

    std::size_t size() const { return entries_.size(); }
    // The base code of the fixture's translation language ("es").
    const std::string& translationLanguage() const { return to_; }

private:
    bool serves(const std::string& from, const std::string& to) const;
    bool servesReverse(const std::string& from, const std::string& to) const;
    Json answer(const std::string& text, const std::string& from, const std::string& to, Json results) const;
    Json notFound(const std::string& text, const std::string& from, const std::string& to) const;

    std::string from_;  // base codes of the fixture ("en", "es")
    std::string to_;
    std::string fromTag_;
    std::string toTag_;
    Json entries_ = Json::array();
    std::map<std::string, std::size_t> byLemma_;
    struct SenseRef {
        std::size_t entry, lexeme, sense;
    };
    std::map<long long, SenseRef> bySense_;
    // Per direction, the first sense of each distinct headword, in fixture order.
    struct LearnerItem {
        long long senseId;
        std::string text, translation, pos;
        Json transcriptions;
    };
    std::vector<LearnerItem> forward_;
    std::vector<LearnerItem> reverse_;
    std::map<long long, std::string> reverseText_;  // sense id -> its headword in the reverse direction
};

// Adds the family's routes; `wrap` puts each handler under the server's common guard.
void addDictionaryRoutes(httplib::Server& http, const Dictionary& dictionary, const RouteGuard& wrap);

}  // namespace devbackend
