#pragma once
// The dictionary family of the development backend (under /api/v1/public/dictionaries and
// the progressive lookup under /api/v2): lookups, sense details, sense pages, translations
// and respellings, answered from the dictionary file that dev_backend/data/build_dictionaries
// writes on the user's machine (SQLite, opened read-only). Every pair of that file is served;
// language tags are matched by their base code ("en-GB" is "en"). Handlers share one instance:
// each call takes a connection of its own from a small pool.
#include "route_guard.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devbackend {

class Db;

// The base code of a language tag: "en-US" -> "en", "pt_BR" -> "pt".
std::string baseLanguage(const std::string& code);

class Dictionary {
public:
    using Json = nlohmann::json;

    // A dictionary that answers nothing when the file is missing or unreadable; problem() then
    // says why.
    explicit Dictionary(std::filesystem::path file);
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    bool available() const { return available_; }
    const std::string& problem() const { return problem_; }
    // The served pairs, learned language first ("en", "de").
    std::vector<std::pair<std::string, std::string>> pairs() const;
    bool serves(const std::string& from, const std::string& to) const;
    // The translator mode of a pair ("eng-spa"), when the build found one.
    std::optional<std::string> translatorOf(const std::string& from, const std::string& to) const;

    // A lookup answer ("results", "validation_error" when nothing fits). A form of a word
    // ("dogs", "ran") gives its base form's lexemes after those of the text itself.
    Json lookup(const std::string& text, const std::string& from, const std::string& to) const;
    // The senses whose translations hold the text (or its base form), ignoring case.
    Json reverseLookup(const std::string& text, const std::string& from, const std::string& to) const;
    Json pairLookup(const std::string& text, const std::string& translation, const std::string& pos,
                    const std::string& from, const std::string& to) const;
    // The first sense of each lexeme and a continuation token when there is more.
    Json initialLookup(const std::string& text, const std::string& from, const std::string& to) const;
    // Nothing for a token this backend did not give.
    std::optional<Json> completeLookup(const std::string& token) const;
    // The details of a sense of any pair.
    std::optional<Json> senseDetails(long long senseId) const;
    // The details when the sense belongs to the asked pair (any pair when `from` is empty).
    std::optional<Json> senseDetails(long long senseId, const std::string& from, const std::string& to) const;
    // The day's sense of a pair: one of its common senses; an empty object for a pair the
    // dictionary does not serve.
    Json dailySense(long long dayNumber, const std::string& from, const std::string& to) const;
    // A page of words to learn in `from` with translations into `to`, most common first: one
    // sense per headword, no headword twice, only of `levels` when any are given; other pairs
    // get an empty last page.
    Json learnerPage(const std::vector<long long>& excluded, long long page, long long pageSize,
                     const std::string& from, const std::string& to,
                     const std::vector<std::string>& levels = {}) const;
    // The first translation of a headword of the pair; empty when there is none.
    std::string translate(const std::string& text, const std::string& from, const std::string& to) const;

    // A definition (by its sense's id) or an example (by its id) and what it is written in.
    struct StoredText {
        std::string text, lang, learn, native;
    };
    std::optional<StoredText> definitionOf(long long senseId) const;
    std::optional<StoredText> exampleOf(long long exampleId) const;

    // The words a pair offers a learner, most common first (one sense per headword).
    struct LearnerWord {
        long long senseId;
        std::string level;  // "A0" ... "C1"
        std::string topic;  // a lexicographer file ("noun.food"), or empty
    };
    std::shared_ptr<const std::vector<LearnerWord>> learnerWords(const std::string& from, const std::string& to) const;
    // The page items of the given senses, in order.
    Json itemsOf(const std::vector<long long>& senseIds) const;
    // How many distinct headwords of a learned language each (topic, level) holds over all
    // its pairs.
    struct Group {
        std::string topic, level;
        long long words;
    };
    std::vector<Group> groupsOf(const std::string& learn) const;

    // A spelling of an English transcription for a Spanish reader; empty for other pairs.
    static std::string respell(const std::string& transcription, const std::string& from, const std::string& reader);

private:
    struct Pair {
        std::string learn, native;
        std::optional<std::string> translator;
    };
    class Connection;
    Connection connection() const;
    const Pair* pairOf(const std::string& from, const std::string& to) const;
    Json answer(const std::string& text, const std::string& from, const std::string& to, Json results) const;
    Json notFound(const std::string& text, const std::string& from, const std::string& to) const;
    Json lexemesOf(Db& db, const Pair& pair, const std::string& lemmaFold, std::vector<long long>& seen) const;

    std::string file_;
    bool available_ = false;
    std::string problem_;
    std::vector<Pair> pairs_;
    mutable std::mutex poolMutex_;
    mutable std::vector<std::unique_ptr<Db>> pool_;
    mutable std::mutex cacheMutex_;
    mutable std::map<std::pair<std::string, std::string>, std::shared_ptr<const std::vector<LearnerWord>>> words_;
    mutable std::map<std::string, std::vector<Group>> groups_;
};

// Runs a translator mode ("eng-spa") over a text: the text goes in on standard input, the
// program gets its arguments as a list (no shell). Nothing when it fails, gives nothing or
// does not finish in time.
std::optional<std::string> runTranslator(const std::string& mode, const std::string& text,
                                         std::chrono::milliseconds timeout);

// Adds the family's routes; `wrap` puts each handler under the server's common guard.
void addDictionaryRoutes(httplib::Server& http, const Dictionary& dictionary, const RouteGuard& wrap);

}  // namespace devbackend
