/*
 * Runs the development backend as one HTTP server over one SQLite file. A request passes the
 * pre-routing hook and reaches a handler wrapped by guarded(), which takes the store's lock and
 * turns a thrown Refusal into an error body; the logger then writes its line. Handlers get the
 * user id from the token, check the body with helpers that throw instead of returning errors, and
 * group related writes in a Transaction committed at the end. Start-up order matters: the
 * constructor opens the store, loads the catalogues that need it, then adds the routes that use
 * both, and bind() must come before listen().
 */
#include "treat_awards.h"
#include "server.h"
#include "json_answer.h"

#include "db.h"
#include "cloud.h"
#include "collections.h"
#include "dictionary.h"
#include "photo_words.h"
#include "public_decks.h"
#include "speech.h"
#include "stories.h"
#include "term_pictures.h"
#include "term_list_shares.h"
#include "shared_lists.h"
#include "user_data_sync.h"

#include "platform/identity_token.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUuid>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <mutex>
#include <random>
#include <regex>
#include <set>

namespace devbackend {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using httplib::Request;
using httplib::Response;

namespace {

// The cap guarded() applies to a request body unless a route family passes its own, as the
// user-data sync does with kUserDataSyncMaxBody. It counts bytes, not characters.
constexpr std::size_t kMaxBodyBytes = 256 * 1024;
// Spoken texts hold 1 to 240 code points, as the clients cut them.
constexpr std::size_t kMaxSpokenCodePoints = 240;
const char* const kPublic = "/api/v1/public";
// Spelled out in full, so it has to be changed together with kPublic if the public prefix ever
// moves.
const char* const kCourses = "/api/v1/public/user-data/learning-courses";

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The current UTC time as ISO text with milliseconds. The fields have fixed widths and run from
// year to millisecond, so comparing two such texts as text also orders them in time; "ORDER BY
// created_at" relies on that.
std::string isoNow() {
    const auto now = std::chrono::system_clock::now();
    // The milliseconds come from the same `now` as the calendar fields. A second reading of the
    // clock could fall in the next second and give a time that never was.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    // A tm counts years from 1900 and months from 0, hence the two corrections.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

Json readJsonFile(const fs::path& p) {
    std::ifstream in(p);
    // A missing file throws here and a malformed one throws in parse(). Both are called while the
    // server is being constructed, so a bad data folder stops the start instead of surfacing on a
    // later request.
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return Json::parse(in);
}

std::string base64(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// The handler's answer to a refused request.
struct Refusal {
    // Thrown, not returned: it travels from any depth of a handler up to guarded(). It does not
    // derive from std::exception, so a catch of std::exception does not take it and it needs its
    // own catch clause.
    int status;
    std::string error;
    std::string message;
    // An object naming the field or the reason where there is one; otherwise null, which is sent
    // as null and not left out.
    Json details = nullptr;
};

// Being [[noreturn]], it lets callers dereference an optional or iterator right after the check,
// and lets a switch case end without a break or return.
[[noreturn]] void refuse(int status, std::string error, std::string message, Json details = nullptr) {
    throw Refusal{status, std::move(error), std::move(message), std::move(details)};
}
[[noreturn]] void badRequest(const std::string& message, Json details = nullptr) {
    refuse(400, "bad_request", message, std::move(details));
}
// A refusal that clients tell apart by details.reason, not by the message. `extra` must be an
// object, since the reason is written into it, replacing a "reason" already there.
[[noreturn]] void refusedFor(int status, const std::string& reason, const std::string& message, Json extra = Json::object()) {
    extra["reason"] = reason;
    // Only 404 and 409 have an error name of their own here; any other status is answered as
    // "bad_request", so a new status needs its own branch.
    refuse(status, status == 404 ? "not_found" : status == 409 ? "conflict" : "bad_request", message, std::move(extra));
}

void sendRefusal(Response& res, const Refusal& r) {
    sendJson(res, r.status, Json{{"error", r.error}, {"message", r.message}, {"details", r.details}});
}

Json bodyObject(const Request& req) {
    if (req.body.empty()) badRequest("A JSON object body is required");
    // With exceptions switched off, malformed text gives a discarded value. That makes it a 400
    // from the next line; a thrown parse error would end as a 500 in guarded().
    Json j = Json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) badRequest("The body must be a JSON object");
    return j;
}

// The code points of a UTF-8 text (the JSON reader has checked the encoding).
std::size_t codePointsOf(const std::string& text) {
    std::size_t n = 0;
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Counting the other
    // bytes counts characters: "né" is three bytes, 6E C3 A9, of which A9 is skipped, giving 2.
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// Reads a text that must be there and hold 1 to maxLength bytes. The limit is on bytes, so a
// caller with a limit in characters passes a larger one and counts code points itself. Nothing is
// trimmed: a text of spaces passes.
std::string requiredText(const Json& j, const char* key, std::size_t maxLength = 200) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) badRequest(std::string("\"") + key + "\" must be a text", {{"field", key}});
    std::string v = it->get<std::string>();
    if (v.empty() || v.size() > maxLength) badRequest(std::string("\"") + key + "\" has a wrong length", {{"field", key}});
    return v;
}

bool isLocalDate(const std::string& s) {
    // Checks the shape and the ranges of month and day, not the length of the month. Code that
    // calculates with such a date has to test it again, as servedShopItem() does with isValid().
    // Being static, the expression is compiled once.
    static const std::regex re("^\\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\\d|3[01])$");
    return std::regex_match(s, re);
}

// The length limit of 10 is exactly that of yyyy-MM-dd, so a longer text is refused for its length
// before the pattern is tried.
std::string requiredDate(const Json& j, const char* key) {
    std::string v = requiredText(j, key, 10);
    if (!isLocalDate(v)) badRequest(std::string("\"") + key + "\" must be a date yyyy-MM-dd", {{"field", key}});
    return v;
}

// Returns the dates sorted and without duplicates. The limit of 31 applies to the list as sent,
// before duplicates are dropped.
std::vector<std::string> dateList(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->empty() || it->size() > 31)
        badRequest(std::string("\"") + key + "\" must be a list of 1 to 31 dates", {{"field", key}});
    // The set does both jobs: it drops repeats, so no date is charged twice by the streak-freeze
    // routes, and it sorts, which for yyyy-MM-dd text is also the order of the calendar.
    std::set<std::string> seen;
    for (const auto& d : *it) {
        if (!d.is_string() || !isLocalDate(d.get<std::string>()))
            badRequest(std::string("\"") + key + "\" must hold dates yyyy-MM-dd", {{"field", key}});
        seen.insert(d.get<std::string>());
    }
    return {seen.begin(), seen.end()};
}

// A user name the backend takes: 3 to 20 letters, digits, "_" or ".".
bool isValidUsername(const std::string& name) {
    static const std::regex re("^[A-Za-z0-9_.]{3,20}$");
    return std::regex_match(name, re);
}

// Looks for the words anywhere in the name and in any case: "xIDIOTx" becomes "xidiotx", which
// contains "idiot". A word added to the list must be lower case, or it can never match the lowered
// name.
bool isOffensive(const std::string& name) {
    static const std::vector<std::string> words{"idiot", "stupid", "moron", "loser", "dumb", "hate", "kill", "nazi"};
    std::string lower = name;
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char can hold.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& w : words)
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

}  // namespace

// All the state behind Server. The handlers capture `this`, so an Impl must stay at one address
// for as long as the HTTP server may call them; Server keeps it on the heap.
struct Server::Impl {
    ServerOptions options;
    httplib::Server http;
    std::unique_ptr<Db> db;
    // Held by guarded() for the whole of a handler that uses the store. This is what makes a read
    // followed by a write one step, such as picking the next course id and inserting it. A handler
    // must not lock it again, as std::mutex is not recursive.
    std::mutex dbMutex;
    std::unique_ptr<Speech> speech;
    std::unique_ptr<tavirol::IdentityTokenSigner> signer;
    // Without the "espeak" key of the data file, which is kept in espeakOf instead.
    Json languages;  // the catalogue as served
    std::map<std::string, std::string> espeakOf;  // language code -> espeak-ng language
    Json shop;
    // Stays -1 until bind() succeeds; until then servedShopItem() leaves the picture address out.
    int boundPort = -1;  // the port bound, for the addresses of the shop's pictures
    std::unique_ptr<Dictionary> dictionary;  // every pair of the built dictionary, read-only
    // The voice catalogue (data/voices.json): ids "<locale>-<Family>-<letter>", each spoken
    // here by an espeak-ng voice and variant.
    struct CatalogueVoice {
        // The order of these fields is the order of the braces in loadStaticData(), which fills
        // them by position. Moving one text field without the other would swap values and still
        // compile.
        std::string name, locale, gender, espeak, variant;
        bool isFree = false;
    };
    // Filled once in loadStaticData(). voicesOf() hands out pointers into this vector, so adding
    // or removing entries later would leave them dangling.
    std::vector<CatalogueVoice> catalogueVoices;
    // Keyed by the name voiceLanguageOf() gives, so Chinese is looked up as "cmn", not "zh".
    std::map<std::string, std::string> preferredLocale;  // language -> locale of its default voice
    // Who speaks a text: the espeak-ng language and variant.
    struct Speaker {
        std::string espeak;
        VoiceVariant variant;
    };
    // Separate from dbMutex: requests that do not take the store's lock are logged too, and
    // writing a line need not wait for a handler in the store.
    std::mutex logMutex;

    explicit Impl(ServerOptions o) : options(std::move(o)) {}

    // ---- storage ----------------------------------------------------------------------

    void openStore() {
        // The folder holds every user's data: open to its owner only.
        fs::create_directories(options.dataDir);
        // Replaces the whole mode at each start, so a folder that already existed with wider
        // access is narrowed as well.
        fs::permissions(options.dataDir, fs::perms::owner_all, fs::perm_options::replace);
        db = std::make_unique<Db>((options.dataDir / "dev_backend.sqlite").string());
        // With a write-ahead log a commit is appended to a side file next to the database, so
        // copying only the .sqlite file can miss recent commits.
        db->exec("PRAGMA journal_mode=WAL");
        // FULL makes SQLite sync the log on each commit, so an answered purchase or course
        // survives a power loss, at the price of slower writes.
        db->exec("PRAGMA synchronous=FULL");
        // SQLite leaves foreign keys off unless a connection turns them on. Without this line ON
        // DELETE CASCADE does nothing and eraseUserData() would leave the user's courses, treats
        // and outfit behind.
        db->exec("PRAGMA foreign_keys=ON");
        // Run at each start, but IF NOT EXISTS leaves an existing table as it is: a column added
        // here does not reach a store made earlier. The partial index course_key holds a language
        // pair once per user among courses not deleted, so a deleted course can be created again.
        // The CHECKs are a last stop against a negative balance or freeze count; the updates test
        // for that themselves. analytics_events has no reference to users, because events may come
        // without a user.
        db->exec(R"SQL(
CREATE TABLE IF NOT EXISTS users (
  uid TEXT PRIMARY KEY, is_anonymous INTEGER NOT NULL, created_at TEXT NOT NULL,
  username TEXT UNIQUE, profile TEXT NOT NULL DEFAULT '{}',
  balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0),
  freezes_held INTEGER NOT NULL DEFAULT 0 CHECK (freezes_held >= 0));
CREATE TABLE IF NOT EXISTS courses (
  id TEXT PRIMARY KEY, uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
  learning TEXT NOT NULL, translation TEXT NOT NULL, preferences_json TEXT NOT NULL,
  learning_voice TEXT, translation_voice TEXT,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL, deleted_at TEXT);
CREATE UNIQUE INDEX IF NOT EXISTS course_key ON courses(uid, learning, translation) WHERE deleted_at IS NULL;
CREATE TABLE IF NOT EXISTS treat_events (
  uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE, event_id TEXT NOT NULL,
  type TEXT NOT NULL, local_date TEXT NOT NULL, amount INTEGER NOT NULL, created_at TEXT NOT NULL,
  PRIMARY KEY (uid, event_id));
CREATE TABLE IF NOT EXISTS owned_items (
  uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE, item_code TEXT NOT NULL,
  PRIMARY KEY (uid, item_code));
CREATE TABLE IF NOT EXISTS outfit (
  uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE, slot TEXT NOT NULL, item_code TEXT NOT NULL,
  PRIMARY KEY (uid, slot));
CREATE TABLE IF NOT EXISTS handled_requests (
  uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE, kind TEXT NOT NULL, request_id TEXT NOT NULL,
  local_date TEXT, PRIMARY KEY (uid, kind, request_id));
CREATE TABLE IF NOT EXISTS frozen_days (
  uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE, local_date TEXT NOT NULL, kind TEXT NOT NULL,
  PRIMARY KEY (uid, local_date));
CREATE TABLE IF NOT EXISTS analytics_events (
  id INTEGER PRIMARY KEY, event_id TEXT, uid TEXT, event_name TEXT NOT NULL, body TEXT NOT NULL,
  received_at TEXT NOT NULL);
)SQL");
    }

    // Reads the catalogues and prepares what hangs on them. It needs an open store for the two
    // table calls, so openStore() must have run.
    void loadStaticData() {
        languages = Json::array();
        for (const auto& l : readJsonFile(options.staticDataDir / "languages.json")) {
            // A language without an "espeak" entry is spoken under its own code. The key set of
            // espeakOf also serves as the list of known languages, see catalogueCode().
            espeakOf[l.at("code").get<std::string>()] = l.value("espeak", l.at("code").get<std::string>());
            Json served = l;
            // The espeak-ng name is a detail of this server and is not part of the served
            // catalogue.
            served.erase("espeak");
            languages.push_back(std::move(served));
        }
        shop = readJsonFile(options.staticDataDir / "shop.json");
        ensureTreatAwardTables(*db);
        ensureStoriesTable(*db);
        const Json voices = readJsonFile(options.staticDataDir / "voices.json");
        for (const auto& [language, locale] : voices.at("preferred_locales").items()) preferredLocale[language] = locale;
        for (const auto& v : voices.at("voices"))
            catalogueVoices.push_back({v.at("name"), v.at("locale"), v.at("ssml_gender"), v.at("espeak"), v.at("variant"),
                                       v.at("is_free").get<bool>()});
        dictionary = std::make_unique<Dictionary>(options.dictionaryFile);
        // A missing dictionary is reported and the server still starts, so everything else can be
        // used without building one.
        if (!dictionary->available())
            std::fprintf(stderr,
                         "tavirol-dev-backend: %s: every lookup answers \"word_not_found\"; build the dictionary with "
                         "dev_backend/data/build_dictionaries (scripts/setup --data installs its sources)\n",
                         dictionary->problem().c_str());
    }

    // The catalogue's entry for a language code: the code itself when listed, else the
    // language of a full tag ("en-US" -> "en"), as the application names its course languages.
    std::optional<std::string> catalogueCode(const std::string& code) const {
        // An exact entry comes first, so a regional code listed in the catalogue itself keeps its
        // own voice data instead of falling back to its language.
        if (espeakOf.contains(code)) return code;
        // One subtag of 2 to 8 characters after a lower-case language: "en-US" gives "en" if that
        // is listed, while "zh-Hant-TW" has two subtags, does not match and is unknown.
        static const std::regex fullTag("([a-z]{2,3})-[A-Za-z0-9]{2,8}");
        std::smatch m;
        if (std::regex_match(code, m, fullTag) && espeakOf.contains(m[1].str())) return m[1].str();
        return std::nullopt;
    }
    bool knownLanguage(const std::string& code) const { return catalogueCode(code).has_value(); }

    // Makes the user's row when it is missing; true when it was made.
    bool ensureUser(const tavirol::IdentityClaims& c) {
        // OR IGNORE leaves an existing row untouched, so calling this on each request neither
        // resets the balance nor changes created_at. The count of changed rows tells the two cases
        // apart.
        return db->prepare("INSERT OR IGNORE INTO users(uid, is_anonymous, created_at) VALUES (?,?,?)")
                   .with(c.uid.toStdString(), c.isAnonymous, isoNow())
                   .run() > 0;
    }

    // Every row and file of the uid but its cloud account (inside the caller's transaction).
    void eraseUserData(const std::string& uid) {
        // The rows of the tables that refer to the user go with it (cascade).
        db->prepare("DELETE FROM users WHERE uid=?").with(uid).run();
        // From here on come rows the cascade from users does not take, each removed by its own
        // statement. A new table that keeps a uid without a cascading reference needs a line here
        // too.
        removeUserDataSyncRows(*db, uid);
        db->prepare("DELETE FROM analytics_events WHERE uid=?").with(uid).run();
        // Terms and visits are found through the decks' owner, so they have to go before the
        // decks; once public_decks is emptied the subquery would find nothing.
        db->prepare("DELETE FROM public_deck_terms WHERE deck_id IN (SELECT id FROM public_decks WHERE owner_uid=?)")
            .with(uid)
            .run();
        // Takes both sides: the user's visits to other decks, and other users' visits to the
        // user's decks.
        db->prepare("DELETE FROM public_deck_visits WHERE uid=? OR deck_id IN (SELECT id FROM public_decks WHERE owner_uid=?)")
            .with(uid, uid)
            .run();
        db->prepare("DELETE FROM public_decks WHERE owner_uid=?").with(uid).run();
        db->prepare("DELETE FROM shared_list_events WHERE uid=?").with(uid).run();
        db->prepare("DELETE FROM shared_list_reports WHERE uid=?").with(uid).run();
        db->prepare("DELETE FROM term_list_shares WHERE uid=?").with(uid).run();
        // The user's own term pictures are files.
        removeUserTermPictures(options.dataDir / "term_pictures", uid);
    }

    // ---- identity ---------------------------------------------------------------------

    std::optional<tavirol::IdentityClaims> claimsFrom(const Request& req, const char* header) const {
        const std::string value = req.get_header_value(header);
        // rfind with position 0 tests only the start of the text. The scheme is matched with its
        // capital and its space, seven characters, which is why the token begins at 7. An absent
        // header reads as an empty text and ends here too.
        if (value.rfind("Bearer ", 0) != 0) return std::nullopt;
        const auto claims = signer->verify(QString::fromStdString(value.substr(7)), nowSeconds());
        // A deleted account's tokens are refused, so that nothing of it is made again.
        if (!claims || isRevokedToken(*db, *claims)) return std::nullopt;
        return *claims;
    }

    // The start of nearly every handler for a signed-in user. It refuses with 401 or returns
    // claims whose user row exists, so later code can insert rows referring to the user and read
    // the balance without checking for a missing row.
    tavirol::IdentityClaims requireUser(const Request& req, const char* header) {
        auto c = claimsFrom(req, header);
        if (!c) refuse(401, "unauthorized", "A valid identity token is required");
        // There is no separate sign-up step to rely on: the first request with a valid token, on
        // any route that calls this, makes the row.
        ensureUser(*c);
        return *c;
    }

    // ---- records ----------------------------------------------------------------------

    Json profileOf(const std::string& uid) {
        auto s = db->prepare("SELECT profile FROM users WHERE uid=?").with(uid);
        // A missing row and a stored text that does not parse, or is not an object, all read as an
        // empty profile, so callers can index the result without a check.
        Json p = s.step() ? Json::parse(s.text(0), nullptr, false) : Json::object();
        return p.is_object() ? p : Json::object();
    }

    // The profile in the fixed form clients read: each key is present, with null for an unset
    // single value and [] for an unset list. "attribution" is stored by the PATCH but is not among
    // the keys answered.
    Json meOf(const std::string& uid) {
        const Json p = profileOf(uid);
        Json me = Json::object();
        for (const char* k : {"display_name", "age_range", "learning_time", "proficiency_level", "notification_time"})
            me[k] = p.contains(k) ? p[k] : Json(nullptr);
        for (const char* k : {"goals", "interests"}) me[k] = p.contains(k) ? p[k] : Json::array();
        return me;
    }

    std::optional<std::string> usernameOf(const std::string& uid) {
        auto s = db->prepare("SELECT username FROM users WHERE uid=?").with(uid);
        // Nothing both for a user without a name and for a missing user.
        return s.step() ? s.optText(0) : std::nullopt;
    }

    // Picks from 7 x 7 word pairs and the numbers 100 to 9999, about 485,000 names. The longest,
    // such as "BrightFalcon9999", has 16 characters, so each fits the 3 to 20 that setUsername()
    // demands; longer words added here must keep within that.
    std::string freeGeneratedName() {
        static const std::vector<std::string> first{"Brave", "Quiet", "Swift", "Bright", "Clever", "Gentle", "Lucky"};
        static const std::vector<std::string> second{"Otter", "Falcon", "Maple", "River", "Comet", "Fox", "Heron"};
        // Seeded afresh per call, so two server runs do not hand out the same sequence of names.
        std::random_device rd;
        std::mt19937 gen(rd());
        for (int attempt = 0; attempt < 50; ++attempt) {
            const std::string name = first[gen() % first.size()] + second[gen() % second.size()] +
                                     std::to_string(100 + gen() % 9900);
            auto s = db->prepare("SELECT 1 FROM users WHERE username=?").with(name);
            if (!s.step()) return name;
        }
        // Reached after 50 taken names in a row. The number has up to 10 digits, so the result has
        // at most 17 characters; it is not looked up in the store.
        return "Learner" + std::to_string(gen());
    }

    // The two backends word these results differently, so setUsername() only reports the case and
    // each route picks its status and body.
    enum class NameCheck { ok, invalid, offensive, taken };
    NameCheck setUsername(const std::string& uid, const std::string& name) {
        if (!isValidUsername(name)) return NameCheck::invalid;
        if (isOffensive(name)) return NameCheck::offensive;
        // NOCASE makes "Maple_1" and "maple_1" the same name, which the UNIQUE constraint on the
        // column, comparing case, would accept as two. A row that belongs to the same user is no
        // obstacle, so users can change the case of their own name or send it again.
        auto s = db->prepare("SELECT uid FROM users WHERE username=? COLLATE NOCASE").with(name);
        if (s.step() && s.text(0) != uid) return NameCheck::taken;
        db->prepare("UPDATE users SET username=? WHERE uid=?").with(name, uid).run();
        return NameCheck::ok;
    }

    // Reads the columns by position, so it must be given a row selected with kCourseColumns and
    // changed together with it.
    Json courseJson(Stmt& s) {
        // id, learning, translation, preferences_json, learning_voice, translation_voice, created, updated, deleted
        Json c = Json::object();
        c["id"] = s.text(0);
        c["learning_language_code"] = s.text(1);
        c["translation_language_code"] = s.text(2);
        c["preferences_json"] = s.text(3);
        // The voice is stored as JSON text, so it is parsed back into an object and not sent as a
        // quoted string. With exceptions off, a damaged value does not make the whole course
        // unreadable.
        c["learning_voice"] = s.isNull(4) ? Json(nullptr) : Json::parse(s.text(4), nullptr, false);
        c["translation_voice"] = s.isNull(5) ? Json(nullptr) : Json::parse(s.text(5), nullptr, false);
        c["created_at"] = s.text(6);
        c["updated_at"] = s.text(7);
        // Present only on deleted courses, which among the course routes appear just in the list
        // with include_deleted=true.
        if (!s.isNull(8)) c["deleted_at"] = s.text(8);
        return c;
    }

    static constexpr const char* kCourseColumns =
        "SELECT id, learning, translation, preferences_json, learning_voice, translation_voice, created_at, "
        "updated_at, deleted_at FROM courses ";

    // The uid is part of the condition, so another user's course looks exactly like one that does
    // not exist. Deleted courses are not found either.
    std::optional<Json> findCourse(const std::string& uid, const std::string& id) {
        auto s = db->prepare((std::string(kCourseColumns) + "WHERE uid=? AND id=? AND deleted_at IS NULL").c_str())
                     .with(uid, id);
        if (!s.step()) return std::nullopt;
        return courseJson(s);
    }

    // As findCourse(), but with the 404 thrown. Routes that change a course call it before
    // writing, since their UPDATE would silently change no row for a wrong id.
    Json requireCourse(const std::string& uid, const std::string& id) {
        auto c = findCourse(uid, id);
        if (!c) refuse(404, "not_found", "No such learning course");
        return *c;
    }

    // Gives the preferences text to store: "{}" when the field is absent or null, otherwise the
    // client's own text, unchanged once it is known to hold a JSON object of at most 64 KiB. Key
    // order and spacing survive because the parsed form is used only for the check.
    static std::string preferencesOf(const Json& body) {
        const auto it = body.find("preferences_json");
        if (it == body.end() || it->is_null()) return "{}";
        if (!it->is_string() || it->get<std::string>().size() > 64 * 1024)
            badRequest("\"preferences_json\" must be a text", {{"field", "preferences_json"}});
        const Json parsed = Json::parse(it->get<std::string>(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
            badRequest("\"preferences_json\" must hold a JSON object", {{"field", "preferences_json"}});
        return it->get<std::string>();
    }

    // Validates a creation body; throws the refusal of a bad one.
    std::tuple<std::string, std::string, std::string> creationOf(const Json& body) {
        // 16 bytes leave room for a full tag such as "en-US". The code is stored as sent, not
        // reduced to the catalogue's; later lookups go through catalogueCode() again.
        const std::string learning = requiredText(body, "learning_language_code", 16);
        const std::string translation = requiredText(body, "translation_language_code", 16);
        if (!knownLanguage(learning)) badRequest("Unknown learning language", {{"field", "learning_language_code"}});
        if (!knownLanguage(translation))
            badRequest("Unknown translation language", {{"field", "translation_language_code"}});
        if (learning == translation) badRequest("The two languages of a course must differ");
        return {learning, translation, preferencesOf(body)};
    }

    // Inserts the course; nothing when the user already has it.
    std::optional<Json> insertCourse(const std::string& uid, const std::string& learning,
                                     const std::string& translation, const std::string& prefs) {
        // Decimal ids, as the user-data sync speaks them as integers; older courses keep
        // the ids they were given.
        auto next = db->prepare("SELECT COALESCE(MAX(CAST(id AS INTEGER)), 0) + 1 FROM courses "
                                "WHERE id NOT GLOB '*[^0-9]*' AND id <> ''");
        // The cast makes the maximum numeric: of "7", "12" and "a1b2" the last is left out by the
        // GLOB, 12 is the maximum and the new id is "13". As text "7" would win and give "8".
        // Deleted courses and those of all users count, so an id is not handed out again while its
        // row exists.
        next.step();
        const std::string id = std::to_string(next.integer(0));
        const std::string now = isoNow();
        const int changed =
            db->prepare("INSERT OR IGNORE INTO courses(id, uid, learning, translation, preferences_json, created_at, "
                        "updated_at) VALUES (?,?,?,?,?,?,?)")
                .with(id, uid, learning, translation, prefs, now, now)
                .run();
        // OR IGNORE turns a clash with course_key into zero changed rows, which is how an existing
        // course for this pair is recognised without a query first.
        if (changed == 0) return std::nullopt;
        // Read back from the table so that a created course has the same form as one fetched
        // later.
        return findCourse(uid, id);
    }

    // The language part of a code as the voice catalogue names it ("zh-CN" -> "cmn").
    static std::string voiceLanguageOf(const std::string& code) {
        // Cuts at the first "-" or "_": "zh_TW" gives "zh". Without a separator find_first_of()
        // returns npos and substr() keeps the whole code.
        std::string language = code.substr(0, code.find_first_of("-_"));
        std::transform(language.begin(), language.end(), language.begin(), [](unsigned char c) { return std::tolower(c); });
        // Older or alternative codes mapped to the one used in the voice catalogue. Both the asked
        // code and each voice's locale pass through this function, so "no" and "nb-NO" meet at
        // "nb".
        static const std::map<std::string, std::string> aliases{{"zh", "cmn"}, {"no", "nb"}, {"tl", "fil"},
                                                                {"iw", "he"}, {"in", "id"}};
        const auto it = aliases.find(language);
        return it == aliases.end() ? language : it->second;
    }

    // The catalogue voices of a course language, the default one first.
    std::vector<const CatalogueVoice*> voicesOf(const std::string& code) const {
        const std::string language = voiceLanguageOf(code);
        std::vector<const CatalogueVoice*> out;
        for (const auto& v : catalogueVoices)
            if (voiceLanguageOf(v.locale) == language) out.push_back(&v);
        // Empty means the catalogue has no voice for the language, and callers then turn to the
        // espeak-ng variants.
        if (out.empty()) return out;
        // The default: the first free voice of the course's own locale, else of the
        // language's preferred locale, else the first free voice.
        std::vector<std::string> wanted{code};
        // Looked up by the reduced language, not by the code. For "en" with the preferred locale
        // "en-US" the list becomes {"en", "en-US"}; no voice has the bare locale "en", so the free
        // "en-US" voice is taken. For "en-GB" a free British voice would win.
        if (const auto it = preferredLocale.find(language); it != preferredLocale.end()) wanted.push_back(it->second);
        const CatalogueVoice* chosen = nullptr;
        // The locales form the outer loop so that an earlier one beats a later one wherever its
        // voice stands in the catalogue.
        for (const auto& locale : wanted) {
            for (const auto* v : out)
                if (v->locale == locale && v->isFree) {
                    chosen = v;
                    break;
                }
            if (chosen) break;
        }
        if (!chosen)
            for (const auto* v : out)
                if (v->isFree) {
                    chosen = v;
                    break;
                }
        // Moves the default to the front and keeps the others in catalogue order. Without any free
        // voice nothing is moved, and the first entry serves as the default as it stands.
        if (chosen) {
            std::erase(out, chosen);
            out.insert(out.begin(), chosen);
        }
        return out;
    }

    // Searches among the voices of the course's language only, so a voice of another language is
    // unknown here even if its name is valid.
    const CatalogueVoice* catalogueVoice(const std::string& code, const std::string& name) const {
        for (const auto* v : voicesOf(code))
            if (v->name == name) return v;
        return nullptr;
    }

    static Speaker speakerOf(const CatalogueVoice& v) {
        return {v.espeak, VoiceVariant{v.variant, v.gender, v.isFree, false}};
    }

    // The voice used when none was chosen: the first of voicesOf(), or the first espeak-ng variant
    // when the catalogue has no voice for the language.
    Speaker defaultSpeaker(const std::string& language) const {
        const auto voices = voicesOf(language);
        if (!voices.empty()) return speakerOf(*voices.front());
        // at() throws for a language that is not in the catalogue; creationOf() refuses such codes
        // before a course is stored.
        return {espeakOf.at(catalogueCode(language).value_or(language)), voiceVariants().front()};
    }

    // The voice named for a role of the course: a catalogue voice of its language, or (for
    // languages the catalogue lacks) one of the espeak-ng variants; nothing when unknown.
    std::optional<std::pair<Json, Speaker>> namedVoice(const std::string& language, const std::string& name) const {
        // The JSON half is what voice-settings stores and what courseVoice() later reads the name
        // from, so "name" must stay a key namedVoice() can find again.
        if (const auto* v = catalogueVoice(language, name))
            return std::pair{Json{{"name", v->name}, {"language_code", v->locale}, {"ssml_gender", v->gender}},
                             speakerOf(*v)};
        // A language with catalogue voices does not fall back to variants: a name it does not know
        // is refused rather than spoken by something else.
        if (!voicesOf(language).empty()) return std::nullopt;
        const auto variant = variantOf(language, name);
        if (!variant) return std::nullopt;
        return std::pair{Json{{"name", voiceName(language, *variant)}, {"language_code", language},
                              {"ssml_gender", variant->gender}},
                         Speaker{espeakOf.at(catalogueCode(language).value_or(language)), *variant}};
    }

    static std::string roleOf(const std::string& text) {
        if (text != "learning" && text != "translation") badRequest("\"role\" must be learning or translation", {{"field", "role"}});
        return text;
    }

    static std::string roleLanguage(const Json& course, const std::string& role) {
        return course[role == "learning" ? "learning_language_code" : "translation_language_code"];
    }

    // Who speaks a role of the course: its chosen voice, else (none, or a name this
    // catalogue no longer has, such as an older espeak-ng name) the language's default.
    Speaker courseVoice(const Json& course, const std::string& role) const {
        // The role decides both the language and the stored voice, and the two must come from the
        // same role: a translation voice looked up under the learning language would not be found.
        const std::string language = roleLanguage(course, role);
        const Json& chosen = course[role == "learning" ? "learning_voice" : "translation_voice"];
        if (chosen.is_object())
            if (auto v = namedVoice(language, chosen.value("name", std::string()))) return v->second;
        return defaultSpeaker(language);
    }

    // Checks the length, has the text spoken with `pause` seconds of silence at its end and wraps
    // the MP3 as base64 JSON. The length is checked here because each route that returns a clip
    // passes through, whatever byte limit it applied before.
    Json spoken(const std::string& text, const Speaker& speaker, double pause = 0) {
        if (text.empty() || codePointsOf(text) > kMaxSpokenCodePoints)
            badRequest("\"text\" must hold 1 to 240 characters", {{"field", "text"}});
        auto mp3 = speech->speak(text, speaker.espeak, speaker.variant, pause);
        // Nothing from the synthesiser is a state of this machine, not a mistake in the request,
        // hence 503 and not 400.
        if (!mp3) refuse(503, "service_unavailable", "Speech synthesis is not available");
        return Json{{"audio_base64", base64(*mp3)}};
    }

    // ---- treats ----------------------------------------------------------------------

    std::int64_t balanceOf(const std::string& uid) {
        auto s = db->prepare("SELECT balance FROM users WHERE uid=?").with(uid);
        return s.step() ? s.integer(0) : 0;
    }

    // Does not check the result itself: an amount that would take the balance below zero fails on
    // the table's CHECK. To charge a user, call spend().
    void addBalance(const std::string& uid, std::int64_t amount) {
        db->prepare("UPDATE users SET balance = balance + ? WHERE uid=?").with(amount, uid).run();
    }

    // Takes `price` from the balance, or refuses with "not_enough_treats" and changes nothing.
    void spend(const std::string& uid, std::int64_t price) {
        // Test and subtraction are one statement, so the balance cannot go below zero between
        // them. With a balance of 30 and a price of 50 no row matches, nothing is taken, and the
        // 409 carries both numbers for the client to show.
        if (db->prepare("UPDATE users SET balance = balance - ? WHERE uid=? AND balance >= ?").with(price, uid, price).run() == 0)
            refusedFor(409, "not_enough_treats", "Not enough treats", {{"balance", balanceOf(uid)}, {"price", price}});
    }

    // The shop's pictures: "<static>/shop/<code>.webp" of an item of the shop file, served at
    // "/shop-images/<code>.webp" on this backend's own port.
    std::optional<std::filesystem::path> shopPicture(const std::string& code) const {
        for (const auto& item : shop.at("items")) {
            // The code from the request only selects an item; the file name below is built from
            // the shop file's own entry, so nothing outside the listed items can be read.
            if (item.value("code", "") != code) continue;
            const std::filesystem::path file = options.staticDataDir / "shop" / (item.at("code").get<std::string>() + ".webp");
            if (std::filesystem::is_regular_file(file)) return file;
        }
        return std::nullopt;
    }

    // An item as the shop answers it: the address of its picture, when there is one, and for a
    // seasonal item the end of its season, two days after the asked local date.
    void servedShopItem(Json& item, const std::string& localDate) const {
        // `item` must be a copy of the shop's entry: this function adds and removes keys in place,
        // and doing that to the shared catalogue would change later answers.
        const std::string code = item.value("code", "");
        if (shopPicture(code) && boundPort > 0)
            item["image_url"] = "http://127.0.0.1:" + std::to_string(boundPort) + "/shop-images/" + code + ".webp";
        if (item.value("seasonal", false)) {
            // Asked on the 10th, the answer is midnight UTC on the 12th; addDays() carries over
            // ends of months and years. A day that does not exist in the calendar gives an invalid
            // QDate and no end is added.
            const QDate day = QDate::fromString(QString::fromStdString(localDate), Qt::ISODate);
            if (day.isValid())
                item["available_until"] = day.addDays(2).toString(Qt::ISODate).toStdString() + "T00:00:00Z";
        }
        // Internal to the shop file; clients see the end of the season instead.
        item.erase("seasonal");
    }

    // The pointer goes into `shop`, which is loaded before the routes exist, so it stays good for
    // the whole request. Null for an unknown code.
    const Json* shopItem(const std::string& code) const {
        for (const auto& item : shop.at("items"))
            if (item.at("code") == code) return &item;
        return nullptr;
    }

    // Counts the day's treats from the table of handled requests, so there is no separate counter
    // to keep in step. It works only because firstTime() is given the date for this kind.
    std::int64_t fedOn(const std::string& uid, const std::string& date) {
        auto s = db->prepare("SELECT count(*) FROM handled_requests WHERE uid=? AND kind='dog_treat' AND local_date=?")
                     .with(uid, date);
        s.step();
        return s.integer(0);
    }

    // A map from slot to item code. The primary key (uid, slot) guarantees at most one item per
    // slot, so no entry overwrites another.
    Json outfitOf(const std::string& uid) {
        Json outfit = Json::object();
        auto s = db->prepare("SELECT slot, item_code FROM outfit WHERE uid=?").with(uid);
        while (s.step()) outfit[s.text(0)] = s.text(1);
        return outfit;
    }

    // The answer of all streak-freeze routes: the user's numbers, the prices and limits of the
    // shop file, and the frozen days in order of date. The user's row must exist, since the first
    // step() is not checked; requireUser() sees to that.
    Json streakFreezeStatus(const std::string& uid) {
        const Json& cfg = shop.at("streak_freeze");
        auto s = db->prepare("SELECT freezes_held, balance FROM users WHERE uid=?").with(uid);
        s.step();
        Json status{{"enabled", true}, {"held", s.integer(0)}, {"max_held", cfg.at("max_held")},
                    {"balance", s.integer(1)}, {"price", cfg.at("price")}, {"repair_price", cfg.at("repair_price")},
                    {"repair_lessons", cfg.at("repair_lessons")}, {"milestone_days", cfg.at("milestone_days")},
                    {"repair_window_hours", cfg.at("repair_window_hours")}, {"frozen_days", Json::array()}};
        auto d = db->prepare("SELECT local_date, kind FROM frozen_days WHERE uid=? ORDER BY local_date").with(uid);
        while (d.step()) status["frozen_days"].push_back({{"local_date", d.text(0)}, {"kind", d.text(1)}});
        return status;
    }

    // True the first time a request id of this kind is seen.
    bool firstTime(const std::string& uid, const char* kind, const std::string& requestId,
                   const std::optional<std::string>& date = std::nullopt) {
        // The primary key (uid, kind, request_id) makes the insert itself the test, so a repeated
        // request changes no row and gives false. The same id under another kind counts as new.
        // Call it inside the transaction of the effect it guards, so that id and effect are
        // committed together.
        return db->prepare("INSERT OR IGNORE INTO handled_requests(uid, kind, request_id, local_date) VALUES (?,?,?,?)")
                   .with(uid, std::string(kind), requestId, date)
                   .run() > 0;
    }

    // ---- wiring -----------------------------------------------------------------------

    // Every handler runs under the store's lock; a refusal becomes its error body and any
    // other failure a 500 without details.
    // `store`: the handler reads or writes the store, and runs under its lock.
    httplib::Server::Handler guarded(RouteHandler h, std::size_t maxBody = kMaxBodyBytes, bool store = true) {
        // The wrapper owns a moved copy of the handler, because it is stored in the HTTP server
        // and outlives the call that made it.
        return [this, h = std::move(h), maxBody, store](const Request& req, Response& res) {
            try {
                // The server reads bodies up to the size of an uploaded picture; plain
                // bodies keep their own, smaller cap.
                if (req.body.size() > maxBody)
                    refuse(413, "payload_too_large", "The request body is too large");
                // Created unlocked, so one code path serves both kinds of handler. It belongs to
                // the try block, so the lock is already released when a catch clause below writes
                // the error body.
                std::unique_lock lock(dbMutex, std::defer_lock);
                if (store) lock.lock();
                h(req, res);
            } catch (const Refusal& r) {
                sendRefusal(res, r);
            } catch (const std::exception& e) {
                // The details go to the server's own output and the client gets a fixed text, as
                // an exception's message may name paths or SQL.
                std::fprintf(stderr, "dev-backend: internal error on %s %s: %s\n", req.method.c_str(), req.path.c_str(),
                             e.what());
                sendRefusal(res, Refusal{500, "internal_server_error", "Internal server error"});
            }
        };
    }

    void routes();
    void olderRoutes();
    void meRoutes();
    void courseRoutes();
    void treatRoutes();
    void streakFreezeRoutes();
    void legalPageRoutes();
};

// The terms of use and the privacy policy that the host's environment file links to.
void Server::Impl::legalPageRoutes() {
    // Joins the texts into the page as they are, without escaping, which is fine for the literals
    // below but would not be for text from a request.
    const auto page = [](const char* title, const char* body) {
        return std::string("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>") + title +
               "</title></head><body><h1>" + title + "</h1><p>" + body + "</p></body></html>";
    };
    const std::string terms = page("Terms of use",
                                   "This is the development backend of Tavirol. It keeps test data on this machine only; "
                                   "use it for trying the application, not for real accounts.");
    const std::string privacy = page("Privacy policy",
                                     "The development backend stores what the application sends it in its data folder on "
                                     "this machine and shares nothing. Deleting the account removes its rows and pictures.");
    // Registered without guarded(): the page is built once and copied into the handler, so it
    // needs neither the store nor its lock.
    http.Get("/terms", [terms](const Request&, Response& res) { res.set_content(terms, "text/html; charset=utf-8"); });
    http.Get("/privacy", [privacy](const Request&, Response& res) { res.set_content(privacy, "text/html; charset=utf-8"); });
}

void Server::Impl::olderRoutes() {
    http.Post("/auth/firebase", guarded([this](const Request& req, Response& res) {
        // Uses claimsFrom() and not requireUser(), because the latter would already make the row:
        // the 201 below could then never be told from the 200, and a request with a foreign userId
        // would leave a row behind.
        auto c = claimsFrom(req, "Authorization-Firebase");
        if (!c) refuse(401, "unauthorized", "A valid identity token is required");
        const Json body = bodyObject(req);
        if (requiredText(body, "userId") != c->uid.toStdString()) refuse(403, "forbidden", "The user id is not the token's");
        const bool created = ensureUser(*c);
        sendJson(res, created ? 201 : 200, Json{{"id", c->uid.toStdString()}});
    }));
    http.Delete("/auth", guarded([this](const Request& req, Response& res) {
        const auto c = requireUser(req, "Authorization-Firebase");
        // The rows are spread over many tables, so they are deleted in one transaction; a failure
        // halfway does not reach commit().
        Transaction t(*db);
        eraseUserData(c.uid.toStdString());
        t.commit();
        res.status = 204;
    }));
    http.Get("/profile", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization-Firebase").uid.toStdString();
        const auto name = usernameOf(uid);
        sendJson(res, 200, Json{{"id", uid}, {"username", name ? Json(*name) : Json(nullptr)}, {"avatar", nullptr}});
    }));
    http.Put("/profile/set-username", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization-Firebase").uid.toStdString();
        const Json body = bodyObject(req);
        const auto it = body.find("username");
        // A missing or non-text name becomes an empty one, which setUsername() reports as invalid.
        // The client thus gets the code text it knows, not the JSON refusal requiredText() would
        // throw.
        const std::string name = it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
        // The older backend answers its failures with a bare code text.
        switch (setUsername(uid, name)) {
            case NameCheck::ok: sendJson(res, 200, Json{{"username", name}}); return;
            case NameCheck::invalid: res.status = 400; res.set_content("USERNAME_INVALID", "text/plain"); return;
            case NameCheck::offensive: res.status = 409; res.set_content("USERNAME_OFFENSIVE", "text/plain"); return;
            case NameCheck::taken: res.status = 409; res.set_content("USERNAME_ALREADY_EXISTS", "text/plain"); return;
        }
    }));
    http.Post("/profile/generate-username", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization-Firebase").uid.toStdString();
        const std::string name = freeGeneratedName();
        setUsername(uid, name);
        sendJson(res, 200, Json{{"username", name}});
    }));
}

void Server::Impl::meRoutes() {
    const std::string me = std::string(kPublic) + "/me";
    http.Get(me, guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        Json body = meOf(uid);
        const auto name = usernameOf(uid);
        body["username"] = name ? Json(*name) : Json(nullptr);
        sendJson(res, 200, body);
    }));
    http.Patch(me, guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json body = bodyObject(req);
        // Works on a copy of the stored profile. Keys the client leaves out keep their values, and
        // a refusal for any field leaves before the single UPDATE, so a request with one bad field
        // changes nothing.
        Json profile = profileOf(uid);
        for (const auto& [key, value] : body.items()) {
            if (key == "display_name" || key == "age_range" || key == "learning_time" || key == "proficiency_level") {
                // Null is allowed and clears the value, since meOf() then answers null again. The
                // limit of 100 is in bytes.
                if (!value.is_null() && (!value.is_string() || value.get<std::string>().size() > 100))
                    badRequest("\"" + key + "\" must be a text of at most 100 bytes", {{"field", key}});
                profile[key] = value;
            } else if (key == "goals" || key == "interests") {
                if (!value.is_array() || value.size() > 50)
                    badRequest("\"" + key + "\" must be a list of texts", {{"field", key}});
                for (const auto& v : value)
                    if (!v.is_string() || v.get<std::string>().size() > 100)
                        badRequest("\"" + key + "\" must be a list of texts", {{"field", key}});
                profile[key] = value;
            } else if (key == "notification_time") {
                if (!value.is_null() && !value.is_number_integer())
                    badRequest("\"notification_time\" must be an integer", {{"field", key}});
                profile[key] = value;
            } else if (key == "attribution") {
                if (!value.is_object()) badRequest("\"attribution\" must be an object", {{"field", key}});
                for (const auto& [k, v] : value.items())
                    if (!v.is_string() || v.get<std::string>().size() > 2000)
                        badRequest("\"attribution\" must hold texts", {{"field", key}});
                // Replaced as a whole, not merged key by key with what was stored.
                profile["attribution"] = value;
            } else {
                // Unknown keys are refused, not dropped, so a misspelled field shows up at once
                // instead of seeming to be saved.
                badRequest("Unknown field \"" + key + "\"", {{"field", key}});
            }
        }
        db->prepare("UPDATE users SET profile=? WHERE uid=?").with(profile.dump(), uid).run();
        sendJson(res, 200, meOf(uid));
    }));
    http.Get(me + "/username", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        // No name is answered as an empty text on this route, while "/me" and "/profile" answer
        // null.
        sendJson(res, 200, Json{{"username", usernameOf(uid).value_or("")}});
    }));
    http.Put(me + "/username", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json body = bodyObject(req);
        const auto it = body.find("username");
        const std::string name = it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
        switch (setUsername(uid, name)) {
            case NameCheck::ok: sendJson(res, 200, Json{{"username", name}}); return;
            // refusedFor() does not return, so these cases cannot run into the next one.
            case NameCheck::invalid: refusedFor(400, "invalid_username", "3 to 20 letters, digits, _ or .");
            case NameCheck::offensive: refusedFor(400, "offensive_username", "This user name is not allowed");
            case NameCheck::taken: refusedFor(409, "username_taken", "This user name is taken");
        }
    }));
    http.Post(me + "/username/generate", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const std::string name = freeGeneratedName();
        setUsername(uid, name);
        sendJson(res, 200, Json{{"username", name}});
    }));
    http.Get(std::string(kPublic) + "/languages", guarded([this](const Request&, Response& res) {
        sendJson(res, 200, languages);
    }));
    http.Post(std::string(kPublic) + "/analytics/events", guarded([this](const Request& req, Response& res) {
        const Json body = bodyObject(req);
        const std::string name = requiredText(body, "event_name", 100);
        // A token is optional here: without a valid one the event is stored with a null uid.
        // claimsFrom() also makes no user row, so sending an event does not create an account.
        const auto c = claimsFrom(req, "Authorization");
        db->prepare("INSERT INTO analytics_events(event_id, uid, event_name, body, received_at) VALUES (?,?,?,?,?)")
            .with(body.contains("event_id") && body["event_id"].is_string()
                      ? std::optional<std::string>(body["event_id"].get<std::string>())
                      : std::nullopt,
                  c ? std::optional<std::string>(c->uid.toStdString()) : std::nullopt, name, body.dump(), isoNow())
            .run();
        sendJson(res, 202, Json{{"accepted", true}});
    }));
}

void Server::Impl::courseRoutes() {
    const std::string base = kCourses;
    // The id pattern takes letters and hyphens besides digits because older courses have other ids
    // than the decimal ones given now. It is the first capture group, so handlers read the id from
    // matches[1].
    const std::string one = base + R"(/([A-Za-z0-9-]{1,64}))";
    http.Get(base, guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const bool all = req.get_param_value("include_deleted") == "true";
        auto s = db->prepare((std::string(kCourseColumns) + "WHERE uid=? " +
                              (all ? "" : "AND deleted_at IS NULL ") + "ORDER BY created_at, id").c_str())
                     .with(uid);
        Json courses = Json::array();
        while (s.step()) courses.push_back(courseJson(s));
        sendJson(res, 200, Json{{"courses", courses}});
    }));
    http.Post(base, guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        // The body is checked completely before the transaction begins.
        const auto [learning, translation, prefs] = creationOf(bodyObject(req));
        Transaction t(*db);
        auto course = insertCourse(uid, learning, translation, prefs);
        if (!course)
            refuse(409, "conflict", "A course for " + learning + " -> " + translation + " already exists",
                   {{"learning_language_code", learning}, {"translation_language_code", translation}});
        t.commit();
        sendJson(res, 201, *course);
    }));
    http.Post(base + "/batch", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json body = bodyObject(req);
        // An absent key becomes an empty list or object, so a client may send only one of the two.
        // An explicit null is not replaced and fails the type check below.
        const Json creates = body.value("creates", Json::array());
        const Json updates = body.value("updates", Json::object());
        if (!creates.is_array() || !updates.is_object()) badRequest("\"creates\" must be a list and \"updates\" an object");
        if (creates.empty() && updates.empty()) badRequest("The batch is empty");
        if (creates.size() + updates.size() > 100) badRequest("At most 100 operations a batch");
        Json out{{"created", Json::array()}, {"updated", Json::array()}, {"errors", Json::array()}};
        // One transaction for the batch, but not all or nothing: a bad or duplicate creation is
        // noted in "errors" while the others go through.
        Transaction t(*db);
        for (std::size_t i = 0; i < creates.size(); ++i) {
            // Catches only refusals, which concern one entry. A store failure is a std::exception,
            // passes through and ends the whole batch before commit(). `index` is the position in
            // "creates", so the client can match errors to what it sent.
            try {
                if (!creates[i].is_object()) badRequest("Each creation must be an object");
                const auto [learning, translation, prefs] = creationOf(creates[i]);
                if (auto c = insertCourse(uid, learning, translation, prefs)) out["created"].push_back(*c);
                else
                    out["errors"].push_back({{"index", i}, {"error", "conflict"}, {"message", "The course already exists"}});
            } catch (const Refusal& r) {
                out["errors"].push_back({{"index", i}, {"error", r.error}, {"message", r.message}});
            }
        }
        for (const auto& [id, change] : updates.items()) {
            // An id that is unknown, deleted or another user's is skipped without an error entry;
            // the client learns what was changed from "updated".
            if (!change.is_object() || !findCourse(uid, id)) continue;
            // preferencesOf() is outside a per-entry catch here, so invalid preferences in an
            // update refuse the whole batch, unlike a bad creation above.
            db->prepare("UPDATE courses SET preferences_json=?, updated_at=? WHERE uid=? AND id=?")
                .with(preferencesOf(change), isoNow(), uid, id)
                .run();
            out["updated"].push_back(*findCourse(uid, id));
        }
        t.commit();
        sendJson(res, 200, out);
    }));
    http.Get(one, guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        sendJson(res, 200, requireCourse(uid, req.matches[1]));
    }));
    http.Patch(one, guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        // Called only for its 404; the answer is read again after the UPDATE so that it shows the
        // new values.
        requireCourse(uid, req.matches[1]);
        // A body without "preferences_json" stores "{}", as preferencesOf() does for a creation.
        // The text replaces the old one and is not merged with it.
        const std::string prefs = preferencesOf(bodyObject(req));
        db->prepare("UPDATE courses SET preferences_json=?, updated_at=? WHERE uid=? AND id=?")
            .with(prefs, isoNow(), uid, std::string(req.matches[1]))
            .run();
        sendJson(res, 200, requireCourse(uid, req.matches[1]));
    }));
    http.Delete(one, guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        requireCourse(uid, req.matches[1]);
        const std::string now = isoNow();
        // Only marks the row. It then falls out of the course_key index, which frees the language
        // pair, and out of findCourse(), so a second DELETE answers 404.
        db->prepare("UPDATE courses SET deleted_at=?, updated_at=? WHERE uid=? AND id=?")
            .with(now, now, uid, std::string(req.matches[1]))
            .run();
        res.status = 204;
    }));
    http.Get(one + "/voice-options", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json course = requireCourse(uid, req.matches[1]);
        const std::string language = roleLanguage(course, roleOf(req.get_param_value("role")));
        Json voices = Json::array();
        const auto catalogue = voicesOf(language);
        // voicesOf() puts the default first, which is why position 0 alone decides "is_default"
        // here.
        for (std::size_t i = 0; i < catalogue.size(); ++i)
            voices.push_back({{"name", catalogue[i]->name}, {"language_codes", Json::array({catalogue[i]->locale})},
                              {"ssml_gender", catalogue[i]->gender}, {"natural_sample_rate_hertz", 22050},
                              {"is_free", catalogue[i]->isFree}, {"is_default", i == 0}});
        if (catalogue.empty())
            for (const auto& v : voiceVariants())
                voices.push_back({{"name", voiceName(language, v)}, {"language_codes", Json::array({language})},
                                  {"ssml_gender", v.gender}, {"natural_sample_rate_hertz", 22050}, {"is_free", v.isFree},
                                  {"is_default", v.isDefault}});
        sendJson(res, 200, Json{{"voices", voices}});
    }));
    http.Patch(one + "/voice-settings", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const std::string id = req.matches[1];
        const Json course = requireCourse(uid, id);
        const Json body = bodyObject(req);
        const std::string role = roleOf(requiredText(body, "role", 20));
        // The name is looked up among the voices of the role's own language, so a learning voice
        // cannot be set for the translation role unless both have it.
        const auto voice = namedVoice(roleLanguage(course, role), requiredText(body, "voice_name", 100));
        if (!voice) badRequest("Unknown voice for this language", {{"field", "voice_name"}});
        // Both SQL texts are literals chosen by the role, since a column name cannot be a bound
        // parameter. What is stored is the object namedVoice() built, not JSON from the request.
        db->prepare(role == "learning" ? "UPDATE courses SET learning_voice=?, updated_at=? WHERE uid=? AND id=?"
                                       : "UPDATE courses SET translation_voice=?, updated_at=? WHERE uid=? AND id=?")
            .with(voice->first.dump(), isoNow(), uid, id)
            .run();
        sendJson(res, 200, requireCourse(uid, id));
    }));
    http.Get(one + "/voice-preview", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json course = requireCourse(uid, req.matches[1]);
        const std::string language = roleLanguage(course, roleOf(req.get_param_value("role")));
        const auto voice = namedVoice(language, req.get_param_value("voice_name"));
        if (!voice) badRequest("Unknown voice for this language", {{"field", "voice_name"}});
        // The text to speak falls back in steps: the language's "sample", then its "native_name",
        // then this word, so there is something to say even if the language has no entry.
        std::string sample = "Tavirol";
        for (const auto& l : languages)
            if (l["code"] == language) sample = l.value("sample", l.value("native_name", sample));
        sendJson(res, 200, spoken(sample, voice->second));
    }));
    http.Post(one + "/pronunciations", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json course = requireCourse(uid, req.matches[1]);
        const Json body = bodyObject(req);
        const std::string role = roleOf(requiredText(body, "role", 20));
        // A UTF-8 character takes up to 4 bytes, so 240 characters need up to 960 bytes. This is a
        // first, coarse limit; spoken() then counts the characters themselves.
        const std::string text = requiredText(body, "text", 4 * kMaxSpokenCodePoints);
        // A sense id names a sense of the dictionary.
        if (const auto it = body.find("sense_id"); it != body.end() && !it->is_null()) {
            // Only checked, so that a client using a stale id notices. It has no influence on the
            // audio, which is made from the text and the course's voice.
            if (!it->is_number_integer() || !dictionary->senseDetails(it->get<long long>()))
                badRequest("\"sense_id\" is not a known sense", {{"field", "sense_id"}});
        }
        double pause = 0;
        if (const auto it = body.find("pause_seconds"); it != body.end() && !it->is_null()) {
            if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 5)
                badRequest("\"pause_seconds\" must be a number from 0 to 5", {{"field", "pause_seconds"}});
            pause = it->get<double>();
        }
        sendJson(res, 200, spoken(text, courseVoice(course, role), pause));
    }));
    http.Post(one + "/audio-list-pronunciations", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json course = requireCourse(uid, req.matches[1]);
        const Json body = bodyObject(req);
        const auto items = body.find("items");
        // An empty list is accepted and gives an empty answer.
        if (items == body.end() || !items->is_array() || items->size() > 50)
            badRequest("\"items\" must be a list of at most 50", {{"field", "items"}});
        // Each asked clip ends in the between-clip pause, an item's last asked clip in the
        // item-end pause instead: silence spoken into the clip before it is encoded.
        const auto pauseOf = [&](const char* key) {
            const auto it = body.find(key);
            if (it == body.end() || it->is_null()) return 0.0;
            if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 5)
                badRequest(std::string("\"") + key + "\" must be a number from 0 to 5", {{"field", key}});
            return it->get<double>();
        };
        const double betweenClips = pauseOf("between_clip_pause_seconds");
        const double itemEnd = pauseOf("item_end_pause_seconds");
        // Both voices are settled once for the request. The plan below keeps pointers to these two
        // variables, so they must outlive it.
        const auto learning = courseVoice(course, "learning");
        const auto translation = courseVoice(course, "translation");
        struct Asked {
            const char* out;
            const Speaker* voice;
            std::string text;
        };
        // The request is handled in two passes: first every item is checked and planned, then the
        // audio is made. A mistake in the last item is thus refused before any time goes into
        // synthesis.
        std::vector<std::pair<Json, std::vector<Asked>>> plan;
        for (const auto& item : *items) {
            if (!item.is_object()) badRequest("Each item must be an object");
            Json answer{{"client_item_id", requiredText(item, "client_item_id", 100)}};
            std::vector<Asked> asked;
            // The order of these rows is the order of playing, and so decides which clip is the
            // item's last. The example sentence is in the learning language and takes that voice.
            for (const auto& [key, out, voice] : {std::tuple{"original_text", "original_audio_base64", &learning},
                                                  std::tuple{"translation_text", "translation_audio_base64", &translation},
                                                  std::tuple{"example_text", "example_audio_base64", &learning}}) {
                const auto it = item.find(key);
                // An absent or null text simply means no such clip. A text that is there but blank
                // or of another type is refused below.
                if (it == item.end() || it->is_null()) continue;
                const std::string text =
                    it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed().toStdString() : std::string();
                if (text.empty() || codePointsOf(text) > kMaxSpokenCodePoints)
                    badRequest(std::string("\"") + key + "\" must hold 1 to 240 characters", {{"field", key}});
                asked.push_back({out, voice, text});
            }
            plan.emplace_back(std::move(answer), std::move(asked));
        }
        Json out = Json::array();
        for (auto& [answer, asked] : plan) {
            for (std::size_t k = 0; k < asked.size(); ++k) {
                // With 0.5 s between clips and 2 s at the end, an item with original and
                // translation gets 0.5 after the first and 2 after the second. An item with only
                // one text gets 2, because its first clip is also its last.
                const double pause = k + 1 == asked.size() ? itemEnd : betweenClips;
                answer[asked[k].out] = spoken(asked[k].text, *asked[k].voice, pause)["audio_base64"];
            }
            out.push_back(std::move(answer));
        }
        sendJson(res, 200, Json{{"items", out}});
    }));
    // A story around 1 to 50 words of 1 to 100 characters, written from templates and kept
    // for the course's audio request.
    http.Post(one + "/stories", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const std::string courseId = req.matches[1];
        const Json course = requireCourse(uid, courseId);
        const Json body = bodyObject(req);
        const auto list = body.find("words");
        // Always throws, so the code after a call to it can count on valid input, such as `list`
        // pointing at an array.
        const auto refuseWords = [] {
            badRequest("\"words\" must be a list of 1 to 50 texts of 1 to 100 characters", {{"field", "words"}});
        };
        if (list == body.end() || !list->is_array() || list->empty() || list->size() > 50) refuseWords();
        std::vector<std::string> words;
        for (const auto& w : *list) {
            if (!w.is_string()) refuseWords();
            const std::string text = w.get<std::string>();
            // npos means nothing but whitespace was found, which covers the empty text as well.
            // Valid words are passed on as sent, without trimming.
            const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
            if (blank || codePointsOf(text) > 100) refuseWords();
            words.push_back(text);
        }
        const WrittenStory story = writeStory(course.at("learning_language_code").get<std::string>(), words);
        const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        // Kept with the user and the course, because the audio route looks the story up by all
        // three ids and not by the story's alone.
        insertStory(*db, id, uid, courseId, story, isoNow());
        Json paragraphs = Json::array();
        for (std::size_t i = 0; i < story.paragraphs.size(); ++i)
            paragraphs.push_back({{"index", i}, {"text", story.paragraphs[i]}});
        sendJson(res, 201, Json{{"story_id", id}, {"title", story.title}, {"words", words}, {"paragraphs", paragraphs}});
    }));
    // The kept story read paragraph by paragraph in the course's learning voice, joined and
    // encoded once, each paragraph timed by its samples.
    http.Post(one + R"(/stories/([A-Za-z0-9-]{1,64})/audio)", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json course = requireCourse(uid, req.matches[1]);
        // A story of another user or of another course of the same user is not found, so the ids
        // in the path must belong together.
        const auto paragraphs = storyParagraphs(*db, req.matches[2], uid, req.matches[1]);
        if (!paragraphs) refusedFor(404, "story_not_found", "No such story in this course");
        std::vector<std::string> spokenParagraphs;
        for (const std::string& p : *paragraphs) {
            std::string text = p;
            // Takes out each "**" mark, so that the voice does not read it: "the **cat** sat" is
            // spoken as "the cat sat". The search starts anew after each removal and ends when no
            // pair is left.
            for (size_t at; (at = text.find("**")) != std::string::npos;) text.erase(at, 2);
            spokenParagraphs.push_back(text);
        }
        const Speaker voice = courseVoice(course, "learning");
        const auto narration = speech->narrate(spokenParagraphs, voice.espeak, voice.variant);
        if (!narration) refuse(503, "service_unavailable", "Speech synthesis is not available");
        Json segments = Json::array();
        // Text and time are matched by index, so each paragraph must have been given to narrate(),
        // in the same order. The text sent back still has its marks, as the client knows it.
        for (size_t i = 0; i < paragraphs->size(); ++i)
            segments.push_back({{"index", i}, {"text", (*paragraphs)[i]}, {"start", narration->spans[i].first},
                                {"end", narration->spans[i].second}});
        sendJson(res, 200, Json{{"audio_base64", base64(narration->mp3)}, {"duration_ms", narration->durationMs},
                                {"segments", segments}});
    }));
}

void Server::Impl::treatRoutes() {
    const std::string base = std::string(kPublic) + "/treats";
    http.Get(base, guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        Json recent = Json::array();
        auto s = db->prepare("SELECT type, amount, local_date, created_at FROM treat_events WHERE uid=? "
                             "ORDER BY created_at DESC LIMIT 20")
                     .with(uid);
        while (s.step())
            recent.push_back({{"rule", s.text(0)}, {"amount", s.integer(1)}, {"local_date", s.text(2)},
                              {"created_at", s.text(3)}, {"details", nullptr}});
        sendJson(res, 200, Json{{"enabled", true}, {"balance", balanceOf(uid)}, {"amounts", shop.at("amounts")},
                                {"levels", treatLevelsOf(*db, uid)}, {"recent", recent}});
    }));
    http.Post(base + "/events", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json body = bodyObject(req);
        const auto events = body.find("events");
        // The form of the list is answered with 422 here, whereas a bad field inside an event gets
        // the 400 of requiredText() or requiredDate().
        if (events == body.end() || !events->is_array() || events->size() > 100)
            refuse(422, "unprocessable_entity", "\"events\" must be a list of at most 100");
        Json results = Json::array();
        Transaction t(*db);
        for (const auto& e : *events) {
            if (!e.is_object()) refuse(422, "unprocessable_entity", "Each event must be an object");
            // These three calls only check; the results are not kept, as answerTreatEvent() reads
            // the event itself. A bad field refuses the whole request before commit(), including
            // events already answered in the loop.
            requiredText(e, "event_id", 100);
            requiredText(e, "type", 50);
            requiredDate(e, "local_date");
            results.push_back(answerTreatEvent(*db, shop.at("amounts"), uid, e, isoNow()));
        }
        t.commit();
        sendJson(res, 200, Json{{"enabled", true}, {"balance", balanceOf(uid)}, {"results", results}});
    }));
    http.Get(R"(/shop-images/([a-z0-9_]{1,64})\.webp)", guarded([this](const Request& req, Response& res) {
        const auto file = shopPicture(req.matches[1].str());
        if (!file) {
            sendJson(res, 404, Json{{"error", {{"code", "not_found"}, {"message", "no such picture"}}}});
            return;
        }
        // Opened as binary, and the string is built from the whole stream, since a picture holds
        // zero bytes and whitespace that formatted reading would lose.
        std::ifstream in(*file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        res.set_content(bytes, "image/webp");
    }));
    http.Get(base + "/shop", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const std::string date = req.get_param_value("local_date");
        // Taken from the query and not from the server's clock: the day that counts for the season
        // and for feeding the dog is the one where the user is.
        if (!isLocalDate(date)) badRequest("\"local_date\" must be a date yyyy-MM-dd", {{"field", "local_date"}});
        const Json outfit = outfitOf(uid);
        std::set<std::string> owned;
        auto s = db->prepare("SELECT item_code FROM owned_items WHERE uid=?").with(uid);
        while (s.step()) owned.insert(s.text(0));
        Json items = Json::array();
        // By value on purpose: servedShopItem() and the two keys below change the item, and `shop`
        // is shared by all requests.
        for (Json item : shop.at("items")) {
            const std::string code = item["code"];
            servedShopItem(item, date);
            item["owned"] = owned.contains(code);
            // Compares the slot's content with this item, because several owned items can share a
            // slot and only one of them is worn.
            item["worn"] = outfit.contains(item.value("slot", "")) && outfit[item.value("slot", "")] == code;
            items.push_back(std::move(item));
        }
        Json dog = shop.at("dog_treat");
        dog["fed_today"] = fedOn(uid, date);
        sendJson(res, 200, Json{{"enabled", true}, {"balance", balanceOf(uid)}, {"items", items}, {"outfit", outfit},
                                {"dog_treat", dog}});
    }));
    http.Post(base + "/shop/purchases", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const std::string code = requiredText(bodyObject(req), "item_code", 100);
        const Json* item = shopItem(code);
        if (!item) refusedFor(404, "item_not_found", "No such item");
        // An item can be listed without an integer price; it is shown in the shop but cannot be
        // bought.
        if (!item->contains("price") || !(*item)["price"].is_number_integer()) refusedFor(409, "not_for_sale", "Not for sale");
        Transaction t(*db);
        auto s = db->prepare("SELECT 1 FROM owned_items WHERE uid=? AND item_code=?").with(uid, code);
        // Makes a repeated purchase harmless: the second request is answered with 200 and costs
        // nothing. Nothing has been written at this point, so leaving without commit() loses
        // nothing.
        if (s.step()) {
            sendJson(res, 200, Json{{"item_code", code}, {"already_owned", true}, {"balance", balanceOf(uid)}});
            return;
        }
        // Before the insert, so a user who cannot pay is refused while the item is not yet owned.
        // Commit comes after both, which keeps payment and ownership together.
        spend(uid, (*item)["price"].get<std::int64_t>());
        db->prepare("INSERT INTO owned_items(uid, item_code) VALUES (?,?)").with(uid, code).run();
        t.commit();
        sendJson(res, 200, Json{{"item_code", code}, {"already_owned", false}, {"balance", balanceOf(uid)}});
    }));
    http.Post(base + "/shop/outfit", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json body = bodyObject(req);
        const std::string code = requiredText(body, "item_code", 100);
        const auto worn = body.find("worn");
        if (worn == body.end() || !worn->is_boolean()) badRequest("\"worn\" must be true or false", {{"field", "worn"}});
        const Json* item = shopItem(code);
        if (!item) refusedFor(404, "item_not_found", "No such item");
        auto s = db->prepare("SELECT 1 FROM owned_items WHERE uid=? AND item_code=?").with(uid, code);
        if (!s.step()) refusedFor(409, "not_owned", "The item is not owned");
        const std::string slot = item->value("slot", "");
        // Putting on replaces whatever is in the slot, through the primary key (uid, slot). Taking
        // off also names the item, so a late request to take off an old hat does not remove the
        // new one worn in its place.
        if (worn->get<bool>())
            db->prepare("INSERT OR REPLACE INTO outfit(uid, slot, item_code) VALUES (?,?,?)").with(uid, slot, code).run();
        else
            db->prepare("DELETE FROM outfit WHERE uid=? AND slot=? AND item_code=?").with(uid, slot, code).run();
        sendJson(res, 200, Json{{"outfit", outfitOf(uid)}});
    }));
    http.Post(base + "/dog-treats", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json body = bodyObject(req);
        const std::string requestId = requiredText(body, "request_id", 100);
        const std::string date = requiredDate(body, "local_date");
        const Json& dog = shop.at("dog_treat");
        const std::int64_t price = dog.at("price"), limit = dog.at("daily_limit");
        Transaction t(*db);
        auto seen = db->prepare("SELECT 1 FROM handled_requests WHERE uid=? AND kind='dog_treat' AND request_id=?")
                        .with(uid, requestId);
        // A request id already handled skips the limit, the price and the record, and gets the
        // current state. A client that lost the answer can therefore repeat the request without
        // paying twice.
        if (!seen.step()) {
            // The limit is tested before the treat is recorded: with a daily limit of 3, counts of
            // 0, 1 and 2 pass and a count of 3 is refused. It comes before spend(), so a full dog
            // costs nothing.
            if (fedOn(uid, date) >= limit) refusedFor(409, "full_today", "The dog has eaten enough today");
            spend(uid, price);
            // The date stored here is what fedOn() counts, so it may not be left out as it is for
            // other kinds.
            firstTime(uid, "dog_treat", requestId, date);
        }
        t.commit();
        sendJson(res, 200, Json{{"price", price}, {"daily_limit", limit}, {"fed_today", fedOn(uid, date)},
                                {"balance", balanceOf(uid)}});
    }));
    http.Post(base + "/test-grants", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        // Off unless the option is set, as this route gives out treats for nothing.
        if (!options.testGrants) refuse(403, "forbidden", "Test grants are off (start with --allow-test-grants)");
        const Json body = bodyObject(req);
        const auto amount = body.find("amount");
        if (amount == body.end() || !amount->is_number_integer() || amount->get<std::int64_t>() < 1 ||
            amount->get<std::int64_t>() > 100000)
            badRequest("\"amount\" must be an integer from 1 to 100000", {{"field", "amount"}});
        Transaction t(*db);
        // The grant is tied to its request id, so repeating the same request does not add the
        // amount again.
        if (firstTime(uid, "test_grant", requiredText(body, "request_id", 100))) addBalance(uid, amount->get<std::int64_t>());
        t.commit();
        sendJson(res, 200, Json{{"balance", balanceOf(uid)}});
    }));
}

void Server::Impl::streakFreezeRoutes() {
    const std::string base = std::string(kPublic) + "/treats/streak-freeze";
    http.Get(base, guarded([this](const Request& req, Response& res) {
        sendJson(res, 200, streakFreezeStatus(requireUser(req, "Authorization").uid.toStdString()));
    }));
    http.Post(base + "/purchases", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const std::string requestId = requiredText(bodyObject(req), "request_id", 100);
        const Json& cfg = shop.at("streak_freeze");
        Transaction t(*db);
        bool already = true;
        // The id is noted first, and limit and price are tested after it. A refusal by either
        // leaves before commit(), so only a completed purchase is committed under its id.
        if (firstTime(uid, "freeze_purchase", requestId)) {
            already = false;
            auto s = db->prepare("SELECT freezes_held FROM users WHERE uid=?").with(uid);
            s.step();
            if (s.integer(0) >= cfg.at("max_held").get<std::int64_t>()) refusedFor(409, "freeze_limit", "No room for another freeze");
            spend(uid, cfg.at("price").get<std::int64_t>());
            db->prepare("UPDATE users SET freezes_held = freezes_held + 1 WHERE uid=?").with(uid).run();
        }
        t.commit();
        Json out = streakFreezeStatus(uid);
        // Lets the client tell a repeated request, answered with the current state, from a
        // purchase just made.
        out["already_bought"] = already;
        sendJson(res, 200, out);
    }));
    http.Post(base + "/uses", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json body = bodyObject(req);
        const auto dates = dateList(body, "local_dates");
        // Must be sent and valid, but does not enter into the calculation.
        requiredDate(body, "today");
        Transaction t(*db);
        Json frozen = Json::array();
        for (const auto& d : dates) {
            auto s = db->prepare("SELECT 1 FROM frozen_days WHERE uid=? AND local_date=?").with(uid, d);
            // A day already frozen or repaired costs no further freeze, so sending the same dates
            // again is harmless.
            if (s.step()) continue;
            // One freeze per day, taken only while there is one. With 2 held and 3 new days the
            // third update changes no row and the request is refused before commit(), so it is all
            // the days or none.
            if (db->prepare("UPDATE users SET freezes_held = freezes_held - 1 WHERE uid=? AND freezes_held > 0")
                    .with(uid)
                    .run() == 0)
                refusedFor(409, "no_freezes", "No streak freezes left");
            db->prepare("INSERT INTO frozen_days(uid, local_date, kind) VALUES (?,?,'freeze')").with(uid, d).run();
            frozen.push_back(d);
        }
        t.commit();
        Json out = streakFreezeStatus(uid);
        out["frozen_now"] = frozen;
        sendJson(res, 200, out);
    }));
    http.Post(base + "/repairs", guarded([this](const Request& req, Response& res) {
        const std::string uid = requireUser(req, "Authorization").uid.toStdString();
        const Json body = bodyObject(req);
        const std::string method = requiredText(body, "method", 10);
        if (method != "lessons" && method != "treats") badRequest("\"method\" must be lessons or treats", {{"field", "method"}});
        const auto dates = dateList(body, "missed_dates");
        requiredDate(body, "today");
        const Json& cfg = shop.at("streak_freeze");
        if (method == "lessons")
            refusedFor(409, "not_enough_lessons", "Finish more lessons today to repair the streak",
                       {{"lessons_done", 0}, {"lessons_needed", cfg.at("repair_lessons")}});
        Transaction t(*db);
        // Charged once for the request, however many days the list holds, unlike a freeze, which
        // is spent per day.
        spend(uid, cfg.at("repair_price").get<std::int64_t>());
        Json repaired = Json::array();
        // OR IGNORE leaves days already covered as they are, including their kind, and only rows
        // really added appear in "repaired_now".
        for (const auto& d : dates)
            if (db->prepare("INSERT OR IGNORE INTO frozen_days(uid, local_date, kind) VALUES (?,?,'repair')").with(uid, d).run())
                repaired.push_back(d);
        t.commit();
        Json out = streakFreezeStatus(uid);
        out["repaired_now"] = repaired;
        sendJson(res, 200, out);
    }));
}

// The HTTP library answers a client that accepts "br" at the slowest Brotli quality, which
// costs many times the work of the request itself on a large answer (a page of 500 terms):
// this backend compresses with gzip only. The request belongs to the server's loop; only its
// handlers see it as const.
void offerGzipOnly(Request& req) {
    // The headers are a multimap and one name can occur several times, so the whole range is
    // inspected and then removed.
    auto [first, last] = req.headers.equal_range("Accept-Encoding");
    const bool gzip = std::any_of(first, last, [](const auto& h) { return h.second.find("gzip") != std::string::npos; });
    req.headers.erase(first, last);
    // "gzip, deflate, br" thus becomes "gzip". A client that offers no gzip is left without the
    // header and gets its answer uncompressed.
    if (gzip) req.headers.emplace("Accept-Encoding", "gzip");
}

void Server::Impl::routes() {
    http.set_payload_max_length(kMaxBodyBytes);
    // A client may send up to 100 requests over one connection before it has to open a new one.
    http.set_keep_alive_max_count(100);
    // An idle connection holds a worker until this passes, and stopping waits for the workers.
    http.set_keep_alive_timeout(1);
    // Answers go out at once: with Nagle's algorithm a kept connection's next small answer
    // waits for the client's delayed acknowledgement (about 40 ms).
    http.set_tcp_nodelay(true);
    // Ten seconds each for reading and writing, so a stalled client does not keep a worker thread
    // for good.
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);
    // One line a request: method, path (never the query, a body or a header), status and time.
    // The logger runs on the thread that handled the request, after the handler.
    static thread_local std::chrono::steady_clock::time_point started;
    // Runs before any handler is looked up, so the time is also taken for paths that do not exist.
    // Unhandled tells the library to carry on with normal routing.
    http.set_pre_routing_handler([](const Request& req, Response&) {
        started = std::chrono::steady_clock::now();
        offerGzipOnly(const_cast<Request&>(req));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_logger([this](const Request& req, const Response& res) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        // Several worker threads can finish at once; the lock keeps their lines whole and in order
        // with the flush.
        std::lock_guard lock(logMutex);
        std::fprintf(stderr, "%s %s %s %d %.1fms\n", isoNow().c_str(), req.method.c_str(), req.path.c_str(), res.status,
                     ms);
        std::fflush(stderr);
    });
    http.set_error_handler([](const Request&, Response& res) {
        // The library also calls this for error statuses set by our own handlers. A body that is
        // already there, a refusal or a bare code text of the older routes, has to be kept; only
        // the library's own empty errors are filled in.
        if (!res.body.empty()) return;
        if (res.status == 404) sendRefusal(res, Refusal{404, "not_found", "No such path"});
        else if (res.status == 413) sendRefusal(res, Refusal{413, "payload_too_large", "The request body is too large"});
        else if (res.status == 400) sendRefusal(res, Refusal{400, "bad_request", "Bad request"});
    });
    // The last net for what guarded() does not catch: handlers registered without it, and
    // exceptions that are neither a Refusal nor a std::exception.
    http.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
        sendRefusal(res, Refusal{500, "internal_server_error", "Internal server error"});
    });
    olderRoutes();
    legalPageRoutes();
    meRoutes();
    courseRoutes();
    treatRoutes();
    streakFreezeRoutes();
    // The usual wrapping, with the default body cap and the store's lock, in the form the route
    // families take.
    const RouteGuard guard = [this](RouteHandler h) { return guarded(std::move(h)); };
    // The dictionary is read-only and safe on any thread: its families do not wait for the
    // store (a translation may take seconds).
    const RouteGuard dictionaryGuard = [this](RouteHandler h) { return guarded(std::move(h), kMaxBodyBytes, false); };
    addDictionaryRoutes(http, *dictionary, dictionaryGuard);
    addPhotoWordsRoutes(http, *dictionary, guard);
    addCollectionRoutes(http, *dictionary, dictionaryGuard);
    addPublicDeckRoutes(
        http, *db, guard, [this](const Request& r) { return requireUser(r, "Authorization-Firebase").uid.toStdString(); },
        [this](const std::string& uid) { return usernameOf(uid); });
    addTermPictureRoutes(http, options.dataDir / "term_pictures", guard,
                         [this](const Request& r) { return requireUser(r, "Authorization").uid.toStdString(); });
    // Sync bodies carry many records at once, so this family alone passes a cap of its own; it
    // still runs under the store's lock.
    addUserDataSyncRoutes(
        http, *db, [this](RouteHandler h) { return guarded(std::move(h), kUserDataSyncMaxBody); },
        [this](const Request& r) { return requireUser(r, "Authorization").uid.toStdString(); },
        [folder = options.dataDir / "term_pictures"](const Request& r, const std::string& uid, const std::string& id) {
            // The folder is captured by value, so this function does not depend on the options
            // after it is made.
            return storedTermPicture(folder, r, uid, id);
        });
    // Shares of the lists kept just above.
    addTermListShareRoutes(
        http, *db, guard, [this](const Request& r) { return requireUser(r, "Authorization").uid.toStdString(); },
        options.testGrants);
    // What readers see of those shares (after them: it reads their tables).
    addSharedListRoutes(http, *db, *dictionary, guard,
                        [this](const Request& r) { return requireUser(r, "Authorization").uid.toStdString(); });
    // The desktop's cloud: accounts, user documents, storage and callables (after the
    // families above: a deleted account's rows are theirs).
    // The storage serves the word dictionaries built next to the dictionary file.
    const auto wordDictionaries =
        options.dictionaryFile.empty() ? std::filesystem::path() : options.dictionaryFile.parent_path() / "word_dictionaries";
    // The cloud gets eraseUserData() as a function, so deleting an account there removes the same
    // rows and files as the older DELETE "/auth". The caller holds the transaction.
    addCloudRoutes(http, *db, guard, *signer,
                   CloudOptions{options.dataDir, options.storageSeedDir, wordDictionaries, options.passwordIterations},
                   [this](const std::string& uid) { eraseUserData(uid); });
}

Server::Server(ServerOptions options) : d_(std::make_unique<Impl>(std::move(options))) {
    // The backend's own signing key, made in its data folder on first start.
    if (d_->options.keyFile.empty()) d_->options.keyFile = d_->options.dataDir / "identity_token.key";
    // Each later step uses an earlier one: the table calls in loadStaticData() need the store, and
    // routes() hands out references to the store, the dictionary and the signer, which therefore
    // must all exist by then and must not be replaced afterwards.
    d_->signer = std::make_unique<tavirol::IdentityTokenSigner>(
        tavirol::IdentityTokenSigner::loadOrCreateKey(QString::fromStdString(d_->options.keyFile.string())));
    d_->openStore();
    d_->loadStaticData();
    d_->speech = std::make_unique<Speech>(d_->options.dataDir / "audio_cache");
    d_->routes();
}

// Defaulted here and not in the class, because the unique_ptr can only delete Impl where its
// definition is known.
Server::~Server() = default;

// Reserves the port without serving yet and returns it, or -1 on failure. With port 0 the system
// picks a free one, so the caller has to use the returned number. Keeping it in boundPort also
// switches on the picture addresses of the shop.
int Server::bind() {
    if (d_->options.port == 0) {
        d_->boundPort = d_->http.bind_to_any_port(d_->options.host);
        return d_->boundPort;
    }
    d_->boundPort = d_->http.bind_to_port(d_->options.host, d_->options.port) ? d_->options.port : -1;
    return d_->boundPort;
}

// Blocks the calling thread until stop() is called, so stop() has to come from another thread.
// bind() must have succeeded first.
void Server::listen() { d_->http.listen_after_bind(); }

void Server::stop() { d_->http.stop(); }

}  // namespace devbackend
