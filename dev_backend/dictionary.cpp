/*
 * Answers dictionary requests from a read-only SQLite file and registers the HTTP routes that
 * expose them. A request's language codes are first reduced to a known pair; a query method then
 * borrows a pooled connection, reads rows and shapes them into JSON, with senseOf filling in what
 * a stored sense leaves out. The initial, complete and pair lookups are built on lookup, while
 * paging and the daily sense share a word list cached per pair. The pool and the caches have a
 * mutex each, and the two are never held together. Text with no stored translation goes to an
 * external translator process, run under a deadline.
 */
#include "dictionary.h"
#include "db.h"
#include "json_answer.h"

#include <httplib.h>

#include <QString>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp so that the translator inherits this process's environment. POSIX leaves
// it to the program to declare this variable.
extern char** environ;

namespace devbackend {

namespace {

using Json = nlohmann::json;

// Folds ASCII only under the default C locale, which is enough for language codes; words go
// through fold instead.
std::string lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Lower case over the whole of Unicode, as the build folds lemmas and translations.
std::string fold(const std::string& s) { return QString::fromUtf8(s).trimmed().toLower().toStdString(); }

// Strips blanks, tabs and line ends from both ends; text made of nothing else gives an empty
// string.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Two lower-case digits per byte, high half first, so "a" followed by a tab becomes "6109". unhex
// reverses it.
std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Accepts just what hex writes: an odd length, an upper-case digit or any other character gives
// nullopt. An empty string decodes to an empty string, not to nullopt, so the caller must check
// the content itself.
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

// Parsing with exceptions off turns malformed text into a discarded value, which is not an object.
// Handlers therefore see an empty object for a broken body, and each field falls back to its
// default.
Json bodyOf(const httplib::Request& req) {
    Json j = Json::parse(req.body, nullptr, false);
    return j.is_object() ? j : Json::object();
}

// A missing key, a string such as "2" and a fraction such as 2.0 all give the fallback; nothing is
// converted.
long long intOr(const Json& j, const char* key, long long fallback) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<long long>() : fallback;
}

// Elements that are not integers are dropped without an error, and a missing or non-array value
// counts as an empty list. Order and duplicates are kept.
std::vector<long long> ids(const Json& j, const char* key) {
    std::vector<long long> out;
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& v : *it) {
        if (v.is_number_integer()) out.push_back(v.get<long long>());
    }
    return out;
}

// The counterpart of ids for strings, with the same leniency towards wrong types.
std::vector<std::string> texts(const Json& j, const char* key) {
    std::vector<std::string> out;
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& v : *it) {
        if (v.is_string()) out.push_back(v.get<std::string>());
    }
    return out;
}

// A sense as the API gives it: the stored body (which leaves empty lists and texts out) with
// its id and frequency.
Json senseOf(std::int64_t id, const std::string& body, double frequency) {
    // A stored body that does not parse, or is not an object, still yields a usable sense: it
    // starts empty and gets the defaults below.
    Json sense = Json::parse(body, nullptr, false);
    if (!sense.is_object()) sense = Json::object();
    // Set after parsing, so the values from the table columns win over any of the same name inside
    // the body.
    sense["id"] = id;
    sense["frequency"] = frequency;
    // Other methods read these keys from const Json values, where operator[] must not be used on a
    // missing key. Filling them in here is what allows that, so a new list read elsewhere has to
    // be added to this loop.
    for (const char* list : {"examples", "lexeme_translations", "synonyms", "antonyms"})
        if (!sense.contains(list) || !sense[list].is_array()) sense[list] = Json::array();
    if (!sense.contains("transcriptions") || !sense["transcriptions"].is_object()) sense["transcriptions"] = Json::object();
    if (!sense.contains("text") || !sense["text"].is_string()) sense["text"] = "";
    return sense;
}

// Expects a sense that came through senseOf, since it indexes lexeme_translations without checking
// that the key exists. Gives an empty string when there is no translation or the first one is not
// text.
std::string firstTranslation(const Json& sense) {
    const auto& t = sense["lexeme_translations"];
    return !t.empty() && t[0].is_string() ? t[0].get<std::string>() : std::string();
}

// How many of the most common senses of a pair take turns as the sense of the day.
constexpr std::size_t kDailyChoices = 500;
// At most this many senses answer a reverse lookup.
constexpr int kReverseSenses = 60;

}  // namespace

// Cuts at the first hyphen or underscore, so "pt-BR" and "pt_PT" both become "pt". With no
// separator find_first_of gives npos and substr keeps the whole code.
std::string baseLanguage(const std::string& code) { return lower(code.substr(0, code.find_first_of("-_"))); }

// A connection of the pool, given back when it goes.
class Dictionary::Connection {
public:
    Connection(const Dictionary& d, std::unique_ptr<Db> db) : d_(d), db_(std::move(db)) {}
    // Callers declare the connection before their statements. Locals are destroyed in reverse
    // order, so the statements are gone before another thread can take the connection from the
    // pool.
    ~Connection() {
        std::lock_guard lock(d_.poolMutex_);
        d_.pool_.push_back(std::move(db_));
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Db& operator*() const { return *db_; }
    Db* operator->() const { return db_.get(); }

private:
    // A plain reference: the Dictionary must outlive the connections it lends. Its pool is changed
    // through a const object because the query methods are const.
    const Dictionary& d_;
    std::unique_ptr<Db> db_;
};

// Does not throw on a missing file or a DbError: the reason goes into problem_, available_ stays
// unset and pairs_ ends up empty. With no pairs the lookups answer "not found" without touching
// the database.
Dictionary::Dictionary(std::filesystem::path file) : file_(file.string()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        problem_ = "no dictionary at " + file_;
        return;
    }
    try {
        auto db = std::make_unique<Db>(file_, Db::Mode::readOnly);
        auto s = db->prepare("SELECT learn, native, translator FROM pairs ORDER BY learn, native");
        while (s.step()) pairs_.push_back({s.text(0), s.text(1), s.optText(2)});
        // Moving the pointer leaves the Db object where it is, so the statement still open on it
        // stays valid until the block ends. This first connection then starts the pool.
        pool_.push_back(std::move(db));
        available_ = true;
    } catch (const DbError& e) {
        problem_ = "cannot read the dictionary " + file_ + ": " + e.what();
        // An error halfway through the rows would otherwise leave some pairs listed and make them
        // look served.
        pairs_.clear();
    }
}

// pool_ holds unique_ptr<Db>, and destroying those needs the complete Db type, which db.h supplies
// here.
Dictionary::~Dictionary() = default;

// Takes an idle connection or opens a new one, so callers never wait for one another's queries.
// The pool grows to the largest number of connections in use at the same time.
Dictionary::Connection Dictionary::connection() const {
    std::unique_ptr<Db> db;
    {
        // The lock covers just the pool itself; a new connection is opened after it is released,
        // so a slow open does not hold up other threads.
        std::lock_guard lock(poolMutex_);
        if (!pool_.empty()) {
            db = std::move(pool_.back());
            pool_.pop_back();
        }
    }
    if (!db) db = std::make_unique<Db>(file_, Db::Mode::readOnly);
    // Returned as a temporary, which C++17 builds directly in the caller's variable. Connection
    // has no copy or move, so naming it first and returning the name would not compile.
    return Connection(*this, std::move(db));
}

std::vector<std::pair<std::string, std::string>> Dictionary::pairs() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& p : pairs_) out.emplace_back(p.learn, p.native);
    return out;
}

// Matches on base codes, so "en-US" to "es-MX" finds the pair "en", "es". The direction counts:
// "es" to "en" is another pair. The pointer leads into pairs_, which no method here changes after
// construction; null means the pair is not served.
const Dictionary::Pair* Dictionary::pairOf(const std::string& from, const std::string& to) const {
    const std::string learn = baseLanguage(from), native = baseLanguage(to);
    const auto it = std::find_if(pairs_.begin(), pairs_.end(),
                                 [&](const Pair& p) { return p.learn == learn && p.native == native; });
    return it == pairs_.end() ? nullptr : &*it;
}

bool Dictionary::serves(const std::string& from, const std::string& to) const { return pairOf(from, to) != nullptr; }

// Gives the translator mode stored with the pair. An unknown pair, a NULL column and an empty
// string all come out as nullopt, so callers have a single case to handle.
std::optional<std::string> Dictionary::translatorOf(const std::string& from, const std::string& to) const {
    const Pair* p = pairOf(from, to);
    if (!p || !p->translator || p->translator->empty()) return std::nullopt;
    return p->translator;
}

Json Dictionary::answer(const std::string& text, const std::string& from, const std::string& to, Json results) const {
    // Echoes the codes as the caller sent them: a request for "en-US" gets "en-US" back although
    // the rows were found under "en".
    return Json{{"text", text}, {"language_code", from}, {"translation_language_code", to}, {"results", std::move(results)}};
}

// Keeps the shape of a normal answer, with empty results, and adds validation_error. pairLookup
// and initialLookup recognise a miss by the presence of that key.
Json Dictionary::notFound(const std::string& text, const std::string& from, const std::string& to) const {
    Json a = answer(text, from, to, Json::array());
    a["validation_error"] = {{"code", "word_not_found"},
                             {"message", "No dictionary entry for \"" + text + "\""},
                             {"detected_language", nullptr},
                             {"expected_language", from}};
    return a;
}

// The lexemes of one lemma of the pair, best first, each with its senses; lexemes already in
// `seen` are left out.
Json Dictionary::lexemesOf(Db& db, const Pair& pair, const std::string& lemmaFold, std::vector<long long>& seen) const {
    Json out = Json::array();
    auto lexemes = db.prepare("SELECT id, lemma, pos_code, prefix FROM lexemes WHERE learn=? AND native=? AND lemma_fold=? "
                              "ORDER BY rank, id")
                       .with(pair.learn, pair.native, lemmaFold);
    while (lexemes.step()) {
        const std::int64_t id = lexemes.integer(0);
        // The seen list is shared by the calls of one lookup. The forms query does not remove
        // duplicates, so the same base word may come round again, and its lexemes must not be
        // listed twice.
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        Json senses = Json::array();
        // A second statement on the same connection while the outer one is still stepping, which
        // SQLite allows. Rank orders the senses, and the id breaks ties so that the order stays
        // stable.
        auto s = db.prepare("SELECT id, body, frequency FROM senses WHERE lexeme_id=? ORDER BY rank, id").with(id);
        while (s.step()) senses.push_back(senseOf(s.integer(0), s.text(1), s.real(2)));
        // A lexeme without senses is left out, so a caller never gets an entry with nothing to
        // show.
        if (senses.empty()) continue;
        out.push_back({{"id", id},
                       {"lemma", lexemes.text(1)},
                       {"pos_code", lexemes.text(2)},
                       {"prefix", lexemes.optText(3).value_or("")},
                       {"postfix", ""},
                       {"senses", std::move(senses)}});
    }
    return out;
}

// Collects the lexemes whose own lemma equals the text first, then those of its base forms, so an
// exact headword comes before a derived one. An unserved pair and blank text get the same answer
// as an unknown word.
Json Dictionary::lookup(const std::string& text, const std::string& from, const std::string& to) const {
    const Pair* pair = pairOf(from, to);
    const std::string key = fold(text);
    if (!pair || key.empty()) return notFound(text, from, to);
    auto db = connection();
    std::vector<long long> seen;
    Json results = lexemesOf(*db, *pair, key, seen);
    // Then the base forms the text is a form of ("dogs" -> "dog").
    auto forms = db->prepare("SELECT lemma_fold FROM forms WHERE lang=? AND form_fold=? AND lemma_fold<>? ORDER BY lemma_fold")
                     .with(pair->learn, key, key);
    // The base forms are read to the end before lexemesOf runs for each. The query has already
    // left out the text itself, whose lexemes are in the results.
    std::vector<std::string> bases;
    while (forms.step()) bases.push_back(forms.text(0));
    for (const auto& b : bases)
        for (auto& lexeme : lexemesOf(*db, *pair, b, seen)) results.push_back(std::move(lexeme));
    if (results.empty()) return notFound(text, from, to);
    return answer(text, from, to, std::move(results));
}

// The codes keep the direction of lookup: from is the language learned, to is the language the
// text is written in. Hence the base forms below are looked up under the native code, not the
// learned one.
Json Dictionary::reverseLookup(const std::string& text, const std::string& from, const std::string& to) const {
    const Pair* pair = pairOf(from, to);
    const std::string key = fold(text);
    if (!pair || key.empty()) return notFound(text, from, to);
    auto db = connection();
    // The text itself, then its base forms in the translation language.
    std::vector<std::string> keys{key};
    auto forms = db->prepare("SELECT lemma_fold FROM forms WHERE lang=? AND form_fold=? AND lemma_fold<>? ORDER BY lemma_fold")
                     .with(pair->native, key, key);
    while (forms.step()) keys.push_back(forms.text(0));
    // One matching sense, copied out of the statement because its columns are valid only until the
    // next step.
    struct Hit {
        std::int64_t sense, lexeme;
        double frequency;
        std::string body;
    };
    std::vector<Hit> hits;
    std::set<std::int64_t> seenSenses;
    // The row limit applies to each key separately: a text with two base forms has three keys and
    // can gather up to 180 senses. Within a key the more frequent senses come first, and the
    // text's own matches precede those of its base forms.
    for (const auto& k : keys) {
        auto s = db->prepare("SELECT s.id, s.lexeme_id, s.frequency, s.body FROM reverse_index r JOIN senses s ON s.id=r.sense_id "
                             "WHERE r.learn=? AND r.native=? AND r.translation_fold=? ORDER BY s.frequency DESC, s.id LIMIT ?")
                     .with(pair->learn, pair->native, k, std::int64_t{kReverseSenses});
        // insert reports true just for a new id, so a sense reached through two keys keeps its
        // earlier place and appears once.
        while (s.step())
            if (seenSenses.insert(s.integer(0)).second) hits.push_back({s.integer(0), s.integer(1), s.real(2), s.text(3)});
    }
    // Grouped by lexeme, in the order of each lexeme's first sense.
    Json results = Json::array();
    // Maps a lexeme id to its index in results. An index stays right when push_back moves the
    // array, where a pointer or reference would not. Hits of lexemes 7, 9, 7 give two entries, and
    // the third hit joins entry 0.
    std::map<std::int64_t, std::size_t> at;
    for (const auto& h : hits) {
        auto it = at.find(h.lexeme);
        if (it == at.end()) {
            auto l = db->prepare("SELECT lemma, pos_code, prefix FROM lexemes WHERE id=?").with(h.lexeme);
            // A sense whose lexeme row is absent is passed over instead of producing an entry
            // without a lemma.
            if (!l.step()) continue;
            results.push_back({{"id", h.lexeme},
                               {"lemma", l.text(0)},
                               {"pos_code", l.text(1)},
                               {"prefix", l.optText(2).value_or("")},
                               {"postfix", ""},
                               {"senses", Json::array()}});
            it = at.emplace(h.lexeme, results.size() - 1).first;
        }
        results[it->second]["senses"].push_back(senseOf(h.sense, h.body, h.frequency));
    }
    if (results.empty()) return notFound(text, from, to);
    return answer(text, from, to, std::move(results));
}

// Narrows an ordinary lookup to the senses that carry the given translation. A miss of the lookup
// itself is returned unchanged; if the word exists but no sense fits, a fresh "not found" answer
// is made.
Json Dictionary::pairLookup(const std::string& text, const std::string& translation, const std::string& pos,
                            const std::string& from, const std::string& to) const {
    Json all = lookup(text, from, to);
    if (all.contains("validation_error")) return all;
    const std::string wanted = fold(translation);
    Json results = Json::array();
    for (const auto& lexeme : all["results"]) {
        // An empty part of speech matches all lexemes; otherwise the code must be equal to the
        // letter.
        if (!pos.empty() && lexeme.value("pos_code", "") != pos) continue;
        Json kept = lexeme;
        kept["senses"] = Json::array();
        for (const auto& sense : lexeme["senses"]) {
            for (const auto& t : sense["lexeme_translations"]) {
                // Both sides are folded, so letter case and surrounding blanks do not matter.
                if (t.is_string() && fold(t.get<std::string>()) == wanted) {
                    kept["senses"].push_back(sense);
                    // One match is enough; going on could add the same sense again if two
                    // translations fold alike.
                    break;
                }
            }
        }
        if (!kept["senses"].empty()) results.push_back(std::move(kept));
    }
    if (results.empty()) return notFound(text, from, to);
    return answer(text, from, to, std::move(results));
}

// Returns each lexeme with just its first sense, plus a token for fetching the rest. The full
// lookup has already run here, so "more" is exact: it is true when some lexeme has at least two
// senses. With one lexeme of three senses and one of a single sense, both are returned with one
// sense each and the phase is "initial".
Json Dictionary::initialLookup(const std::string& text, const std::string& from, const std::string& to) const {
    Json full = lookup(text, from, to);
    if (full.contains("validation_error")) {
        // A miss counts as complete, so the client does not ask for a continuation that would find
        // nothing.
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
    // The token holds the request itself, so nothing is kept on the server between the two calls.
    // The text goes last because it may contain tabs, while the decoder splits at the first two.
    // For "en", "es" and "dog" the token is "656e09657309646f67".
    if (more) a["continuation"]["token"] = hex(from + '\t' + to + '\t' + text);
    return a;
}

// Decodes a token from initialLookup and runs the lookup again in full. nullopt means the token is
// malformed; a well-formed token for an unknown word still gives an answer, carrying
// validation_error.
std::optional<Json> Dictionary::completeLookup(const std::string& token) const {
    const auto plain = unhex(token);
    if (!plain) return std::nullopt;
    const auto a = plain->find('\t');
    // When the first tab is missing b becomes npos too, so the single check below covers both
    // tabs.
    const auto b = a == std::string::npos ? a : plain->find('\t', a + 1);
    if (b == std::string::npos) return std::nullopt;
    // For "en", "es", "dog" the tabs are at 2 and 5: the text starts at 6, from is the first 2
    // characters, and to is the 5-2-1 = 2 characters from position 3.
    Json full = lookup(plain->substr(b + 1), plain->substr(0, a), plain->substr(a + 1, b - a - 1));
    full["phase"] = "complete";
    full["continuation"] = {{"required", false}};
    return full;
}

// Empty codes switch off the pair check, and the answer then carries the sense's own languages.
std::optional<Json> Dictionary::senseDetails(long long senseId) const { return senseDetails(senseId, {}, {}); }

std::optional<Json> Dictionary::senseDetails(long long senseId, const std::string& from, const std::string& to) const {
    // Sense ids do not pass through pairOf, so unlike the lookups this method has to check for
    // itself that the dictionary could be opened.
    if (!available_) return std::nullopt;
    auto db = connection();
    auto s = db->prepare("SELECT s.body, l.id, l.learn, l.native, l.lemma, l.pos_code, l.prefix, s.frequency FROM senses s "
                         "JOIN lexemes l ON l.id=s.lexeme_id WHERE s.id=?")
                 .with(std::int64_t{senseId});
    if (!s.step()) return std::nullopt;
    const std::string learn = s.text(2), native = s.text(3);
    // A sense of another pair counts as not found, so an id cannot bring back a translation in a
    // language the caller did not ask for. Once from is given, to is compared as well, so an empty
    // to fails the check.
    if (!from.empty() && (baseLanguage(from) != learn || baseLanguage(to) != native)) return std::nullopt;
    const Json sense = senseOf(senseId, s.text(0), s.real(7));
    // The outer id is the lexeme's; the sense's own id is inside "sense". Language codes are
    // echoed as given, or taken from the lexeme when from is empty.
    return Json{{"id", s.integer(1)},
                {"language_code", from.empty() ? learn : from},
                {"translation_language_code", from.empty() ? native : to},
                {"lemma", s.text(4)},
                {"pos", s.text(5)},
                {"prefix", s.optText(6).value_or("")},
                {"postfix", ""},
                {"sense",
                 {{"id", senseId},
                  {"text", sense["text"]},
                  {"sense_text_translation", ""},
                  {"transcriptions", sense["transcriptions"]},
                  {"examples", sense["examples"]},
                  {"lexeme_translations", sense["lexeme_translations"]},
                  {"synonyms", sense["synonyms"]},
                  {"antonyms", sense["antonyms"]},
                  {"collocations", Json::array()}}}};
}

// Gives the pair's words as sense ids, most frequent first, one per lemma. The list is built on
// first use and kept in words_. Callers share it through a pointer to const, so they can walk it
// without a lock and without copying. The result is never null: an unknown pair gets an empty
// list, which is not cached.
std::shared_ptr<const std::vector<Dictionary::LearnerWord>> Dictionary::learnerWords(const std::string& from,
                                                                                     const std::string& to) const {
    const Pair* pair = pairOf(from, to);
    if (!pair) return std::make_shared<const std::vector<LearnerWord>>();
    const auto key = std::make_pair(pair->learn, pair->native);
    {
        std::lock_guard lock(cacheMutex_);
        if (const auto it = words_.find(key); it != words_.end()) return it->second;
    }
    auto words = std::make_shared<std::vector<LearnerWord>>();
    {
        // The inner block returns the connection before the cache lock is taken, and the query
        // runs with no cache lock held.
        auto db = connection();
        // Rank 0 on both tables picks the leading sense of the leading lexeme. The id as second
        // sort key fixes the order of equal frequencies, which paging and the daily choice depend
        // on.
        auto s = db->prepare("SELECT s.id, s.level, COALESCE(s.topic, ''), l.lemma_fold FROM lexemes l "
                             "JOIN senses s ON s.lexeme_id=l.id WHERE l.learn=? AND l.native=? AND l.rank=0 AND s.rank=0 "
                             "ORDER BY s.frequency DESC, s.id")
                     .with(pair->learn, pair->native);
        // Several rows may share a folded lemma; as rows come by falling frequency, the one kept
        // is the most frequent.
        std::set<std::string> lemmas;
        while (s.step())
            if (lemmas.insert(s.text(3)).second) words->push_back({s.integer(0), s.text(1), s.text(2)});
    }
    std::lock_guard lock(cacheMutex_);
    // Two threads may build the same list at once. emplace keeps the one stored first, and both
    // callers get that one.
    return words_.emplace(key, std::move(words)).first->second;
}

// Counts the distinct lemmas per topic and level for a learned language, over all its native
// languages together: a word with the same topic and level in two pairs counts once. A sense
// without a topic falls under the empty topic. The result is cached and handed out as a copy.
std::vector<Dictionary::Group> Dictionary::groupsOf(const std::string& learn) const {
    const std::string code = baseLanguage(learn);
    if (!available_) return {};
    {
        std::lock_guard lock(cacheMutex_);
        if (const auto it = groups_.find(code); it != groups_.end()) return it->second;
    }
    std::vector<Group> groups;
    {
        auto db = connection();
        auto s = db->prepare("SELECT COALESCE(s.topic, ''), s.level, COUNT(DISTINCT l.lemma_fold) FROM lexemes l "
                             "JOIN senses s ON s.lexeme_id=l.id WHERE l.learn=? AND l.rank=0 AND s.rank=0 "
                             "GROUP BY 1, 2 ORDER BY 1, 2")
                     .with(code);
        while (s.step()) groups.push_back({s.text(0), s.text(1), s.integer(2)});
    }
    std::lock_guard lock(cacheMutex_);
    return groups_.emplace(code, std::move(groups)).first->second;
}

// Keeps the order of the ids given and leaves out those with no row, so the result may be shorter
// than the input.
Json Dictionary::itemsOf(const std::vector<long long>& senseIds) const {
    Json items = Json::array();
    // Returns before a connection is borrowed, as there is nothing to query.
    if (senseIds.empty()) return items;
    auto db = connection();
    for (const long long id : senseIds) {
        auto s = db->prepare("SELECT s.body, l.lemma, l.pos_code, l.prefix, s.frequency FROM senses s "
                             "JOIN lexemes l ON l.id=s.lexeme_id WHERE s.id=?")
                     .with(std::int64_t{id});
        if (!s.step()) continue;
        const Json sense = senseOf(id, s.text(0), s.real(4));
        items.push_back({{"sense_id", id},
                         {"text", s.text(1)},
                         {"lemma_translation", firstTranslation(sense)},
                         {"pos", s.text(2)},
                         {"transcriptions", sense["transcriptions"]},
                         {"prefix", s.optText(3).value_or("")},
                         {"postfix", ""}});
    }
    return items;
}

// Pages count from 1, and both page and pageSize are expected to be at least 1, which the routes
// ensure. Words that are excluded or of another level are dropped before anything is counted, so
// pages run over the remaining words. An empty list of levels admits all levels.
Json Dictionary::learnerPage(const std::vector<long long>& excluded, long long page, long long pageSize,
                             const std::string& from, const std::string& to, const std::vector<std::string>& levels) const {
    const auto words = learnerWords(from, to);
    const std::set<long long> skipIds(excluded.begin(), excluded.end());
    std::vector<long long> chosen;
    // For page 3 of size 15 this is 30: the loop passes over 30 fitting words and takes the 31st
    // to the 45th.
    long long skip = (page - 1) * pageSize;
    bool hasNext = false;
    for (const auto& w : *words) {
        if (skipIds.contains(w.senseId)) continue;
        if (!levels.empty() && std::find(levels.begin(), levels.end(), w.level) == levels.end()) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        // Reached just when one more fitting word exists after a full page, so has_next needs no
        // separate count.
        if (static_cast<long long>(chosen.size()) == pageSize) {
            hasNext = true;
            break;
        }
        chosen.push_back(w.senseId);
    }
    return {{"items", itemsOf(chosen)}, {"has_next", hasNext}, {"page", page}, {"page_size", pageSize}};
}

// The day number picks an index among the most frequent words, so a given day and pair give the
// same sense for as long as the data stays the same. With 1200 words there are 500 choices and day
// 20001 takes index 1; with 300 words it takes index 201.
Json Dictionary::dailySense(long long dayNumber, const std::string& from, const std::string& to) const {
    const auto words = learnerWords(from, to);
    // Also keeps the remainder below from dividing by zero.
    if (words->empty()) return Json::object();
    const std::size_t choices = std::min(words->size(), kDailyChoices);
    const auto& w = (*words)[static_cast<std::size_t>(static_cast<unsigned long long>(dayNumber) % choices)];
    auto details = senseDetails(w.senseId, from, to);
    return details ? *details : Json::object();
}

// Gives the first non-empty translation of a headword, or an empty string, upon which the
// translations route turns to the external translator. A failed lookup has empty results, so the
// loop simply does not run.
std::string Dictionary::translate(const std::string& text, const std::string& from, const std::string& to) const {
    const Json found = lookup(text, from, to);
    for (const auto& lexeme : found["results"]) {
        // Only the text's own headword: a form's base word is another word.
        if (fold(lexeme.value("lemma", "")) != fold(text)) continue;
        for (const auto& sense : lexeme["senses"]) {
            if (const std::string t = firstTranslation(sense); !t.empty()) return t;
        }
    }
    return {};
}

// Looks up by sense id and takes the definition with the lowest text id. Besides the text it
// returns the language the text is written in, which may be either side of the pair, and the
// pair's two codes.
std::optional<Dictionary::StoredText> Dictionary::definitionOf(long long senseId) const {
    if (!available_) return std::nullopt;
    auto db = connection();
    auto s = db->prepare("SELECT t.text, t.lang, l.learn, l.native FROM texts t JOIN senses s ON s.id=t.sense_id "
                         "JOIN lexemes l ON l.id=s.lexeme_id WHERE t.sense_id=? AND t.kind='definition' ORDER BY t.id LIMIT 1")
                 .with(std::int64_t{senseId});
    if (!s.step()) return std::nullopt;
    return StoredText{s.text(0), s.text(1), s.text(2), s.text(3)};
}

// Here the id is that of the text row itself, not of a sense. The test on kind stops the id of a
// definition from being answered as an example.
std::optional<Dictionary::StoredText> Dictionary::exampleOf(long long exampleId) const {
    if (!available_) return std::nullopt;
    auto db = connection();
    auto s = db->prepare("SELECT t.text, t.lang, l.learn, l.native FROM texts t JOIN senses s ON s.id=t.sense_id "
                         "JOIN lexemes l ON l.id=s.lexeme_id WHERE t.id=? AND t.kind='example'")
                 .with(std::int64_t{exampleId});
    if (!s.step()) return std::nullopt;
    return StoredText{s.text(0), s.text(1), s.text(2), s.text(3)};
}

// Feeds the text to an apertium process through one pipe and collects its output from another, all
// within the timeout. nullopt stands for any failure: a bad mode, a program that cannot start, the
// deadline, a non-zero exit or empty output.
std::optional<std::string> runTranslator(const std::string& mode, const std::string& text,
                                         std::chrono::milliseconds timeout) {
    // A mode is a name such as "eng-spa" or "fr-es"; nothing else reaches the program.
    if (mode.empty() || mode.size() > 40 ||
        !std::all_of(mode.begin(), mode.end(), [](unsigned char c) { return std::islower(c) || c == '-' || c == '_'; }))
        return std::nullopt;
    int in[2], out[2];
    // Close-on-exec keeps these ends out of other processes started at the same time. A stray copy
    // of a write end would hold the pipe open, and its reader would never see the end of the data.
    if (pipe2(in, O_CLOEXEC) != 0) return std::nullopt;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies, so the child keeps exactly descriptors 0 and 1 of
    // the two pipes.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Error messages of the program are discarded and do not mix with this server's own output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: the translator is a pipeline of programs, all stopped together.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    std::vector<std::string> args{"apertium", "-u", mode};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn;
    // exec needs the null pointer at the end.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must drop the child's ends. While it still held out[1], the read loop would never
    // meet the end of the output.
    close(in[0]);
    close(out[1]);
    if (!started) {
        close(in[1]);
        close(out[0]);
        return std::nullopt;
    }
    // With a blocking write, a long text could stall here while the child, its output pipe full,
    // waits for this side to read. Non-blocking writes let the loop serve both directions.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string input = text + "\n", output;
    std::size_t written = 0;
    int toChild = in[1];
    bool finished = false, failed = false;
    while (!finished && !failed) {
        // Recomputed on each round, so interrupted or partial steps use up the same total time
        // instead of starting it anew.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            failed = true;
            break;
        }
        pollfd fds[2] = {{out[0], POLLIN, 0}, {toChild, POLLOUT, 0}};
        // Once the input is closed just the output is watched. A timeout returns 0 with no events
        // set; the next round then finds no time left and fails.
        const int n = poll(fds, toChild >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (n < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (toChild >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t w = write(toChild, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<std::size_t>(w);
            // The child has closed its input, so the rest of the text is given up as if written.
            // Its output is still read, and the exit status decides. The error arrives here only
            // while the process ignores SIGPIPE.
            if (w < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
            if (written == input.size()) {
                // Closing the pipe is what tells the translator that the text is complete; without
                // it the translator would wait for more.
                close(toChild);
                toChild = -1;
            }
        }
        // A hang-up can be reported without POLLIN, so it must lead to a read too; that read
        // returns 0 and ends the loop.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t r = read(out[0], buffer, sizeof buffer);
            if (r > 0) output.append(buffer, static_cast<std::size_t>(r));
            else if (r == 0) finished = true;
            else if (errno != EINTR && errno != EAGAIN) failed = true;
        }
    }
    if (toChild >= 0) close(toChild);
    close(out[0]);
    // The negative id addresses the whole process group set up above, not just the first program
    // of the pipeline.
    if (failed) kill(-pid, SIGKILL);
    int status = 0;
    // Waiting also after a kill collects the child, which would otherwise remain as a zombie. A
    // signal may interrupt the wait, hence the retry.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit code has meaning only for a normal exit, so WIFEXITED is tested first. Output of a
    // failed run is discarded even if some arrived.
    if (failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    output = trim(output);
    if (output.empty()) return std::nullopt;
    return output;
}

// Rewrites a phonetic transcription in letters a Spanish reader would pronounce, for English words
// only. Other language pairs and an empty transcription give an empty string, which the route
// reports as null.
std::string Dictionary::respell(const std::string& transcription, const std::string& from, const std::string& reader) {
    if (baseLanguage(from) != "en" || baseLanguage(reader) != "es" || transcription.empty()) return {};
    // Longest sounds first; marks of stress and length are dropped.
    static const std::vector<std::pair<std::string, std::string>> sounds{
        {"tʃ", "ch"}, {"dʒ", "y"}, {"aɪ", "ai"}, {"aʊ", "au"}, {"eɪ", "ei"}, {"oʊ", "ou"}, {"ɔɪ", "oi"},
        {"ʃ", "sh"},  {"ʒ", "sh"}, {"θ", "z"},   {"ð", "d"},   {"ŋ", "ng"},  {"æ", "a"},   {"ɑ", "a"},
        {"ʌ", "a"},   {"ə", "e"},  {"ɚ", "er"},  {"ɛ", "e"},   {"ɜ", "e"},   {"ɪ", "i"},   {"ʊ", "u"},
        {"ɔ", "o"},   {"ɒ", "o"},  {"ɹ", "r"},   {"ɡ", "g"},   {"j", "y"},   {"w", "u"},   {"h", "j"},
        {"ˈ", ""},    {"ˌ", ""},   {"ː", ""},    {"/", ""},    {"[", ""},    {"]", ""},
    };
    std::string out;
    // Walks the bytes and takes the first entry that matches at the current position, so the order
    // of the table decides. "/tʃeɪn/" drops the slash, turns "tʃ" into "ch" and "eɪ" into "ei",
    // copies "n" and drops the last slash, giving "chein".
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
        // Advances one byte at a time; an unlisted character of several bytes is copied whole over
        // successive rounds, as none of its bytes is changed.
        if (!matched) out += transcription[i++];
    }
    return trim(out);
}

// The handlers keep a reference to the dictionary, so it must outlive the server. Each one passes
// through wrap before it is registered.
void addDictionaryRoutes(httplib::Server& http, const Dictionary& d, const RouteGuard& wrap) {
    using httplib::Request;
    using httplib::Response;
    const std::string v1 = "/api/v1/public/dictionaries";
    const std::string v2 = "/api/v2/public/dictionaries";
    // A missing parameter reads as an empty string. It captures nothing, and the handlers hold it
    // by value because they run after this function has returned.
    auto q = [](const Request& req, const char* key) { return req.get_param_value(key); };

    // An unknown word is still status 200; the client tells a miss by validation_error in the
    // body.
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
        // Whole hours since the epoch divided by 24, so the day changes at midnight UTC whatever
        // the server's time zone.
        const auto days = std::chrono::duration_cast<std::chrono::hours>(
                              std::chrono::system_clock::now().time_since_epoch()).count() / 24;
        sendJson(res, 200, d.dailySense(days, q(req, "language_code"), q(req, "translation_language_code")));
    }));
    http.Post(v1 + "/senses/batch", wrap([&d](const Request& req, Response& res) {
        Json out = Json::array();
        const Json b = bodyOf(req);
        const std::string from = b.value("language_code", ""), to = b.value("translation_language_code", "");
        // Senses that are unknown or belong to another pair are left out silently, so the answer
        // can be shorter than the request and must be matched by id.
        for (const auto id : ids(b, "sense_ids")) {
            if (auto one = d.senseDetails(id, from, to)) out.push_back(std::move(*one));
        }
        sendJson(res, 200, out);
    }));
    http.Post(v1 + "/senses/search", wrap([&d](const Request& req, Response& res) {
        const Json b = bodyOf(req);
        // These limits provide the page and size of at least 1 that learnerPage counts on, and cap
        // one request at 100 items.
        const long long page = std::max(1LL, intOr(b, "page", 1));
        const long long size = std::clamp(intOr(b, "page_size", 15), 1LL, 100LL);
        sendJson(res, 200, d.learnerPage(ids(b, "exclude_sense_ids"), page, size, b.value("language_code", ""),
                                         b.value("translation_language_code", ""), texts(b, "collection_levels")));
    }));
    http.Post(v1 + "/senses/onboarding-picks", wrap([&d](const Request& req, Response& res) {
        const Json b = bodyOf(req);
        Json page = d.learnerPage(ids(b, "exclude_sense_ids"), 1, std::clamp(intOr(b, "limit", 18), 1LL, 100LL),
                                  b.value("language_code", ""), b.value("translation_language_code", ""),
                                  texts(b, "collection_levels"));
        // The picks are a single batch with no page to follow, so the flag from learnerPage is
        // overridden.
        page["has_next"] = false;
        sendJson(res, 200, page);
    }));
    // At most 18 digits always fit a long long, so stoll cannot overflow; a longer id does not
    // match this route at all.
    http.Get(v1 + R"(/senses/(\d{1,18}))", wrap([&d, q](const Request& req, Response& res) {
        const auto one =
            d.senseDetails(std::stoll(req.matches[1].str()), q(req, "language_code"), q(req, "translation_language_code"));
        if (!one) return sendJson(res, 404, {{"error", "not_found"}, {"message", "No such sense"}});
        sendJson(res, 200, *one);
    }));
    // Tries the cheapest source first: a stored text already in the wanted language, or a
    // headword's stored translation, is answered from the database. The translator process runs
    // only when these give nothing.
    http.Post(v1 + "/translations", wrap([&d](const Request& req, Response& res) {
        const Json b = bodyOf(req);
        const std::string from = b.value("source_language_code", ""), to = b.value("translation_language_code", "");
        const auto unavailable = [&](const std::string& source, const std::string& target) {
            sendJson(res, 503, {{"error", "translation_unavailable"},
                                {"message", "No translator from " + source + " to " + target}});
        };
        // A stored definition (by its sense) or example, translated from its own language.
        if (const auto it = b.find("target_id"); it != b.end() && !it->is_null()) {
            if (!it->is_number_integer())
                return sendJson(res, 400, {{"error", "bad_request"}, {"message", "\"target_id\" must be an integer"}});
            // Anything other than "example", including a missing target, means a definition, and
            // target_id is then a sense id instead of a text id.
            const bool example = b.value("target", "") == "example";
            const auto stored = example ? d.exampleOf(it->get<long long>()) : d.definitionOf(it->get<long long>());
            if (!stored)
                return sendJson(res, 404, {{"error", "not_found"},
                                           {"message", example ? "No such example" : "No such definition"}});
            // Without a requested language the text is translated into the native language of its
            // own pair.
            const std::string target = to.empty() ? stored->native : baseLanguage(to);
            if (stored->lang == target) return sendJson(res, 200, {{"translation", stored->text}});
            // The source is the language of the stored text, not the request's source code, so the
            // pair looked up here may differ from the sense's own.
            const auto mode = d.translatorOf(stored->lang, target);
            if (!mode) return unavailable(stored->lang, target);
            const auto translated = runTranslator(*mode, stored->text, std::chrono::seconds(10));
            if (!translated) return unavailable(stored->lang, target);
            return sendJson(res, 200, {{"translation", *translated}});
        }
        const std::string text = trim(b.value("text", ""));
        if (text.empty()) return sendJson(res, 400, {{"error", "bad_request"}, {"message", "\"text\" or \"target_id\" is required"}});
        // A headword of the pair gives its first translation; other texts go to the pair's translator.
        if (const std::string word = d.translate(text, from, to); !word.empty())
            return sendJson(res, 200, {{"translation", word}});
        const auto mode = d.translatorOf(from, to);
        if (!mode) return unavailable(from, to);
        const auto translated = runTranslator(*mode, text, std::chrono::seconds(10));
        if (!translated) return unavailable(from, to);
        sendJson(res, 200, {{"translation", *translated}});
    }));
    // Gives one result per item in the same order, with null where there is no respelling. Items
    // that are not objects also get null, so positions in the answer still match the request.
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
