/*
 * Serves shared vocabulary decks: listing, reading, creating, editing, hiding, deleting and
 * recording visits, all kept in three SQL tables. At start the tables are made first, then the
 * built-in decks are added, then the routes go in, sharing one DeckStore. A handler asks userOf
 * for the caller, checks its input with the small field helpers and then reads or writes through
 * the store. Any check may throw a DeckRefusal, which the common route wrapper turns into a JSON
 * error, so handlers finish their checks before they write. Deck answers are built by deckJson
 * from a fixed column order.
 */
#include "public_decks.h"
#include "json_answer.h"

#include <QUuid>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>

namespace devbackend {

namespace {

using Json = nlohmann::json;
using httplib::Request;
using httplib::Response;

// The owner id of the built-in decks. deckJson compares against it to give a fixed name instead of
// asking nameOf.
const char* const kSeedOwner = "tavirol-decks";
const char* const kSeedOwnerName = "Tavirol";

// Thrown by the helpers and caught in the route wrapper, which makes the answer of it. It does not
// derive from std::exception, so a handler for that type will not catch it. An empty `field` means
// the refusal concerns no single input.
struct DeckRefusal {
    int status;
    std::string message;
    std::string field;
};

// Being noreturn is relied on by callers: textField uses its iterator right after the check, and
// intQuery ends with a refusal in place of a return.
[[noreturn]] void deckRefuse(int status, std::string message, std::string field = {}) {
    throw DeckRefusal{status, std::move(message), std::move(field)};
}
[[noreturn]] void deckBadField(const std::string& field, const std::string& message) { deckRefuse(400, message, field); }

// UTC with every part zero-padded to a fixed width (5 ms gives ".005Z"), so that sorting the
// stored text sorts by time. The ORDER BY created_at queries depend on this.
std::string deckNow() {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// Used for decks and terms alike. The 36 characters contain no slash and fit the 1 to 128
// characters that the route patterns accept for an id.
std::string newDeckId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "año" has four bytes and
// gives 3.
std::size_t deckCodePoints(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

Json deckBody(const Request& req) {
    // The false argument turns parse exceptions off; broken JSON comes back as a discarded value
    // and is refused like a body that is no object.
    Json j = Json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) deckBadField("body", "The body must be a JSON object");
    return j;
}

// A missing key, a null and a value of another type are all refused, but an empty text passes;
// callers that need content check for it themselves.
std::string textField(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) deckBadField(key, std::string("\"") + key + "\" must be a text");
    return it->get<std::string>();
}

// Name 3-25 and description up to 100 code points.
void checkNameAndDescription(const std::string& name, const std::string& description) {
    const auto n = deckCodePoints(name);
    if (n < 3 || n > 25) deckBadField("name", "\"name\" must hold 3 to 25 characters");
    if (deckCodePoints(description) > 100) deckBadField("description", "\"description\" must hold at most 100 characters");
}

// A term as the client sends it. With an id it stands for a stored term to update, without one for
// a new term. `example` and `english` stay empty texts when not given, as their columns are NOT
// NULL.
struct TermInput {
    std::optional<std::string> id;
    std::string text, translation, example, english;
};

// Reads 1 to 500 terms in the order sent, which later becomes their stored order. The first bad
// term refuses the whole list. Whether an id exists is not checked here, as that takes the deck:
// the update route does it, and creation ignores ids.
std::vector<TermInput> termsOf(const Json& body) {
    const auto it = body.find("terms");
    if (it == body.end() || !it->is_array() || it->empty()) deckBadField("terms", "\"terms\" must list at least one term");
    if (it->size() > 500) deckBadField("terms", "\"terms\" holds too many terms");
    std::vector<TermInput> out;
    for (const auto& t : *it) {
        if (!t.is_object()) deckBadField("terms", "Every term must be an object");
        TermInput in;
        const auto id = t.find("id");
        // A null id means the same as none, so the term is taken as new.
        if (id != t.end() && !id->is_null()) {
            if (!id->is_string()) deckBadField("terms", "A term's \"id\" must be a text");
            in.id = id->get<std::string>();
        }
        for (auto [key, target] : {std::pair{"text", &in.text}, std::pair{"translation", &in.translation}}) {
            const auto v = t.find(key);
            // Both texts are required and may not be empty. The limit of 500 is in bytes, unlike
            // the code points counted for names: 300 letters "ñ" take 600 bytes and are refused.
            if (v == t.end() || !v->is_string() || v->get<std::string>().empty() || v->get<std::string>().size() > 500)
                deckBadField("terms", std::string("Every term needs a \"") + key + "\"");
            *target = v->get<std::string>();
        }
        for (auto [key, target] : {std::pair{"example", &in.example}, std::pair{"english", &in.english}}) {
            const auto v = t.find(key);
            // A missing or null value leaves the empty text in place; any other value must be a
            // text of at most 1000 bytes.
            if (v == t.end() || v->is_null()) continue;
            if (!v->is_string() || v->get<std::string>().size() > 1000)
                deckBadField("terms", std::string("A term's \"") + key + "\" must be a text");
            *target = v->get<std::string>();
        }
        out.push_back(std::move(in));
    }
    return out;
}

// get_param_value gives an empty text for an absent parameter, so missing and empty are refused by
// the same test. The form of the code is not checked beyond its length: "zh-Hant" with 7 bytes
// passes.
std::string languageQuery(const Request& req, const char* key) {
    const std::string v = req.get_param_value(key);
    if (v.empty() || v.size() > 8) deckBadField(key, std::string("\"") + key + "\" must be a language code");
    return v;
}

// The fallback is for an absent parameter alone and is not checked against the range. A parameter
// that is present but unusable is refused, not replaced.
int intQuery(const Request& req, const char* key, int fallback, int min, int max) {
    if (!req.has_param(key)) return fallback;
    const std::string v = req.get_param_value(key);
    try {
        std::size_t used = 0;
        const int n = std::stoi(v, &used);
        // "10x" parses as 10 but uses 2 of 3 characters, so it falls through to the refusal below,
        // as do numbers out of range and texts on which std::stoi throws.
        if (used == v.size() && n >= min && n <= max) return n;
    } catch (const std::exception&) {
    }
    deckBadField(key, std::string("\"") + key + "\" is out of range");
}

// The queries shared by the routes. It keeps a reference to the database, which therefore has to
// outlive the routes holding the store.
struct DeckStore {
    Db& db;
    std::function<std::optional<std::string>(const std::string&)> nameOf;

    // The order is a contract: deckJson reads columns 0 to 9 by position. The query of
    // deck/visited spells out the same list with a table prefix, so a change here has to be made
    // there and in deckJson too.
    static constexpr const char* kColumns =
        "id, owner_uid, name, description, is_public, learning, translation, created_at, updated_at, downloads";

    // Reads the row the statement currently stands on and does not step it, so the caller must
    // have had a successful step() before. Each deck costs one more query for its number of terms.
    // `viewer` affects nothing but isUserOwnDeck.
    Json deckJson(Stmt& s, const std::string& viewer) {
        const std::string id = s.text(0);
        const std::string owner = s.text(1);
        auto count = db.prepare("SELECT COUNT(*) FROM public_deck_terms WHERE deck_id=?").with(id);
        // COUNT(*) gives exactly one row even for a deck without terms, so the result of the step
        // needs no test.
        count.step();
        const auto name = owner == kSeedOwner ? std::optional<std::string>(kSeedOwnerName) : nameOf(owner);
        return Json{{"id", id},
                    {"ownerId", owner},
                    {"name", s.text(2)},
                    {"description", s.text(3)},
                    {"isPublic", s.integer(4) != 0},
                    {"createdAt", s.text(7)},
                    {"updatedAt", s.text(8)},
                    {"termsCount", count.integer(0)},
                    {"ownerProviderUserId", owner},
                    {"ownerName", name.value_or("")},
                    {"ownerImage", ""},
                    {"downloadsCount", s.integer(9)},
                    {"learningLanguageCode", s.text(5)},
                    {"translationLanguageCode", s.text(6)},
                    {"isUserOwnDeck", owner == viewer}};
    }

    // Looks the deck up by its id alone and gives nothing when there is none. is_public plays no
    // part here; it filters the deck/all list.
    std::optional<Json> deck(const std::string& id, const std::string& viewer) {
        auto s = db.prepare((std::string("SELECT ") + kColumns + " FROM public_decks WHERE id=?").c_str()).with(id);
        if (!s.step()) return std::nullopt;
        return deckJson(s, viewer);
    }

    Json list(Stmt& s, const std::string& viewer) {
        Json out = Json::array();
        while (s.step()) out.push_back(deckJson(s, viewer));
        return out;
    }

    // The deck's owner; 404 when there is no such deck.
    std::string ownerOf(const std::string& id) {
        auto s = db.prepare("SELECT owner_uid FROM public_decks WHERE id=?").with(id);
        if (!s.step()) deckRefuse(404, "No such deck");
        return s.text(0);
    }
    // ownerOf runs first, so an unknown deck is answered with 404 and someone else's with 403. The
    // built-in decks belong to kSeedOwner and are refused to any other uid.
    void requireOwner(const std::string& id, const std::string& uid) {
        if (ownerOf(id) != uid) deckRefuse(403, "The deck belongs to another user");
    }

    // Gives the row a fresh id and ignores t.id; updates of stored terms do not come through here.
    void insertTerm(const std::string& deckId, const TermInput& t, int order) {
        db.prepare("INSERT INTO public_deck_terms(id, deck_id, text, translation, example, english, ord) VALUES (?,?,?,?,?,?,?)")
            .with(newDeckId(), deckId, t.text, t.translation, t.example, t.english, order)
            .run();
    }

    // Makes a public deck with no downloads and numbers its terms from 0 in list order. The
    // default id is made anew on each call; seeding passes a fixed one instead. It opens no
    // transaction itself, so a caller that wants the deck and its terms written together has to
    // open one around it. One `now` serves both times, which makes a new deck's createdAt and
    // updatedAt equal.
    std::string create(const std::string& owner, const std::string& name, const std::string& description,
                       const std::string& learning, const std::string& translation, const std::vector<TermInput>& terms,
                       const std::string& id = newDeckId()) {
        const std::string now = deckNow();
        db.prepare("INSERT INTO public_decks(id, owner_uid, name, description, is_public, learning, translation, created_at, "
                   "updated_at, downloads) VALUES (?,?,?,?,1,?,?,?,?,0)")
            .with(id, owner, name, description, learning, translation, now, now)
            .run();
        for (std::size_t i = 0; i < terms.size(); ++i) insertTerm(id, terms[i], static_cast<int>(i));
        return id;
    }
};

// Runs at every start. The fixed ids make it repeatable: a deck already stored is skipped, so
// changing a text in the list below does not reach a database that has that deck.
void seedDecks(DeckStore& store) {
    struct Seed {
        const char* id;
        const char* name;
        const char* description;
        std::vector<TermInput> terms;
    };
    // The leading {} of each term is its missing id; the rest follows the member order of
    // TermInput: text, translation, example, english.
    const std::vector<Seed> seeds{
        {"seed-kitchen", "Kitchen basics", "Things you find in every kitchen",
         {{{}, "spoon", "cuchara", "Stir the soup with a spoon.", "spoon"},
          {{}, "fork", "tenedor", "", "fork"},
          {{}, "knife", "cuchillo", "The knife is sharp.", "knife"},
          {{}, "plate", "plato", "", "plate"}}},
        {"seed-travel", "Travel phrases", "For the airport and the hotel",
         {{{}, "ticket", "billete", "I lost my ticket.", "ticket"},
          {{}, "luggage", "equipaje", "", "luggage"},
          {{}, "passport", "pasaporte", "Show your passport, please.", "passport"}}},
        {"seed-colours", "Colours", "",
         {{{}, "red", "rojo", "", "red"}, {{}, "green", "verde", "", "green"}, {{}, "blue", "azul", "", "blue"}}},
    };
    for (const auto& s : seeds) {
        auto exists = store.db.prepare("SELECT 1 FROM public_decks WHERE id=?").with(std::string(s.id));
        if (exists.step()) continue;
        store.create(kSeedOwner, s.name, s.description, "en", "es", s.terms, s.id);
    }
}

}  // namespace

// Can run on every start because of IF NOT EXISTS. For the same reason a column added here does
// not appear in a database that already has the table. No foreign keys are declared, so the delete
// route clears terms and visits itself.
void ensurePublicDeckTables(Db& db) {
    db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS public_decks (
  id TEXT PRIMARY KEY, owner_uid TEXT NOT NULL, name TEXT NOT NULL, description TEXT NOT NULL,
  is_public INTEGER NOT NULL, learning TEXT NOT NULL, translation TEXT NOT NULL,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL, downloads INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS public_deck_terms (
  id TEXT PRIMARY KEY, deck_id TEXT NOT NULL, text TEXT NOT NULL, translation TEXT NOT NULL,
  example TEXT NOT NULL, english TEXT NOT NULL, ord INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS public_deck_visits (
  id INTEGER PRIMARY KEY, deck_id TEXT NOT NULL, uid TEXT NOT NULL, source TEXT NOT NULL, at TEXT NOT NULL);
)SQL");
}

void addPublicDeckRoutes(httplib::Server& http, Db& db, const RouteGuard& wrap,
                         const std::function<std::string(const httplib::Request&)>& userOf,
                         const std::function<std::optional<std::string>(const std::string&)>& nameOf) {
    // Each handler copies this pointer, which keeps the store alive after this function returns.
    auto store = std::make_shared<DeckStore>(DeckStore{db, nameOf});
    ensurePublicDeckTables(db);
    seedDecks(*store);

    // Refusals of this family answer {"error", "message", "details": {"field"}}.
    auto route = [wrap](RouteHandler h) {
        // The catch sits inside `wrap`, so the server's guard sees a refusal as an ordinary
        // finished answer. Exceptions of other types pass through to the guard.
        return wrap([h = std::move(h)](const Request& req, Response& res) {
            try {
                h(req, res);
            } catch (const DeckRefusal& r) {
                // A refusal without a field, such as the 404 for an unknown deck, answers
                // "details": null.
                Json details = r.field.empty() ? Json(nullptr) : Json{{"field", r.field}};
                // Any status not named here gets the code "bad_request"; the field checks use it
                // with 400.
                const char* code = r.status == 401   ? "unauthorized"
                                   : r.status == 403 ? "forbidden"
                                   : r.status == 404 ? "not_found"
                                                     : "bad_request";
                sendJson(res, r.status, Json{{"error", code}, {"message", r.message}, {"details", details}});
            }
        });
    };
    const std::string prefix = "/public-deck";
    // Matches one path segment, so "all" and "visited" would fit as ids too. httplib takes the
    // first route that matches, hence the fixed GET paths under /deck/ must be registered before
    // this pattern.
    const std::string oneDeck = prefix + "/deck/([^/]{1,128})";

    http.Get(prefix + "/deck/all", route([store, userOf](const Request& req, Response& res) {
        const std::string uid = userOf(req);
        const std::string learning = languageQuery(req, "learningLanguageCode");
        const std::string translation = languageQuery(req, "translationLanguageCode");
        // Absent paging parameters mean the first 10 decks; one page holds at most 50.
        const int offset = intQuery(req, "offset", 0, 0, 1000000);
        const int limit = intQuery(req, "limit", 10, 1, 50);
        const std::string search = req.get_param_value("search");
        if (deckCodePoints(search) > 100) deckBadField("search", "\"search\" is too long");
        // Turns the search into a "contains" pattern. The wildcards of LIKE and the escape
        // character itself are escaped, so "50%" becomes "%50\%%" and finds a literal percent
        // sign. An empty search gives "%%", which matches every name.
        std::string like = "%";
        for (const char c : search) {
            if (c == '%' || c == '_' || c == '\\') like += '\\';
            like += c;
        }
        like += '%';
        // The id as second sort key fixes the order of decks created in the same millisecond;
        // without it, such decks could appear twice or not at all when paging by offset.
        auto s = store->db.prepare((std::string("SELECT ") + DeckStore::kColumns +
                                    " FROM public_decks WHERE is_public=1 AND learning=? AND translation=? AND "
                                    "lower(name) LIKE lower(?) ESCAPE '\\' ORDER BY created_at DESC, id LIMIT ? OFFSET ?")
                                       .c_str())
                     .with(learning, translation, like, limit, offset);
        sendJson(res, 200, store->list(s, uid));
    }));
    http.Get(prefix + "/deck/visited", route([store, userOf](const Request& req, Response& res) {
        const std::string uid = userOf(req);
        const std::string learning = languageQuery(req, "learningLanguageCode");
        const std::string translation = languageQuery(req, "translationLanguageCode");
        // The inner query reduces repeated visits to one row per deck and takes the largest visit
        // id as the latest: visits 1 to A, 2 to B and 3 to A list A before B. The join leaves out
        // decks that no longer exist, and the caller's own decks are excluded, which is why uid is
        // bound twice.
        auto s = store->db.prepare(
                              "SELECT d.id, d.owner_uid, d.name, d.description, d.is_public, d.learning, d.translation, "
                              "d.created_at, d.updated_at, d.downloads FROM public_decks d JOIN (SELECT deck_id, MAX(id) AS "
                              "last FROM public_deck_visits WHERE uid=? GROUP BY deck_id) v ON v.deck_id=d.id WHERE "
                              "d.learning=? AND d.translation=? AND d.owner_uid<>? ORDER BY v.last DESC")
                     .with(uid, learning, translation, uid);
        sendJson(res, 200, store->list(s, uid));
    }));
    http.Get(prefix + "/deck/all-user-owned", route([store, userOf](const Request& req, Response& res) {
        const std::string uid = userOf(req);
        const std::string learning = languageQuery(req, "learningLanguageCode");
        const std::string translation = languageQuery(req, "translationLanguageCode");
        // Has no is_public condition, so owners see their hidden decks here as well.
        auto s = store->db.prepare((std::string("SELECT ") + DeckStore::kColumns +
                                    " FROM public_decks WHERE owner_uid=? AND learning=? AND translation=? ORDER BY "
                                    "created_at DESC, id")
                                       .c_str())
                     .with(uid, learning, translation);
        sendJson(res, 200, store->list(s, uid));
    }));
    http.Get(prefix + "/terms/([^/]{1,128})", route([store, userOf](const Request& req, Response& res) {
        userOf(req);
        const std::string id = req.matches[1];
        // Called for its 404: without it, an unknown deck would look like a deck with an empty
        // list of terms.
        store->ownerOf(id);
        // Several terms can share one `ord` after an update that leaves some out, so rowid settles
        // ties in order of insertion.
        auto s = store->db.prepare("SELECT id, text, translation, example, english, ord FROM public_deck_terms WHERE "
                                   "deck_id=? ORDER BY ord, rowid")
                     .with(id);
        Json out = Json::array();
        while (s.step())
            out.push_back(Json{{"id", s.text(0)}, {"text", s.text(1)}, {"translation", s.text(2)}, {"example", s.text(3)},
                               {"english", s.text(4)}, {"order", s.integer(5)}});
        sendJson(res, 200, out);
    }));
    http.Post(prefix + "/deck/create", route([store, userOf](const Request& req, Response& res) {
        const std::string uid = userOf(req);
        const Json body = deckBody(req);
        const std::string name = textField(body, "name");
        // A null description means an empty one, while a missing key is refused by textField.
        // contains() must come first, because operator[] on a const object requires the key to
        // exist.
        const std::string description = body.contains("description") && body["description"].is_null()
                                            ? std::string()
                                            : textField(body, "description");
        checkNameAndDescription(name, description);
        const std::string learning = textField(body, "learningLanguageCode");
        const std::string translation = textField(body, "translationLanguageCode");
        if (learning.empty() || learning.size() > 8) deckBadField("learningLanguageCode", "A language code is required");
        if (translation.empty() || translation.size() > 8)
            deckBadField("translationLanguageCode", "A language code is required");
        const auto terms = termsOf(body);
        // Opened after the last check, so no refusal can occur between the deck's row and its
        // terms.
        Transaction tx(store->db);
        const std::string id = store->create(uid, name, description, learning, translation, terms);
        tx.commit();
        // Read back from the tables, so that the answer carries the stored times and the number of
        // terms.
        sendJson(res, 201, *store->deck(id, uid));
    }));
    http.Get(oneDeck, route([store, userOf](const Request& req, Response& res) {
        const std::string uid = userOf(req);
        const auto deck = store->deck(req.matches[1], uid);
        if (!deck) deckRefuse(404, "No such deck");
        sendJson(res, 200, *deck);
    }));
    // Changes name, description, visibility and terms in one request. Stored terms that are
    // neither listed in "terms" nor in "termIdsToDelete" remain as they are; the languages and the
    // creation time cannot be changed here.
    http.Put(oneDeck, route([store, userOf](const Request& req, Response& res) {
        const std::string uid = userOf(req);
        const std::string id = req.matches[1];
        // Comes before the body is read, so a caller who does not own the deck gets 403 whatever
        // was sent.
        store->requireOwner(id, uid);
        const Json body = deckBody(req);
        if (textField(body, "deckId") != id) deckBadField("deckId", "\"deckId\" must name the deck of the path");
        const std::string name = textField(body, "name");
        // Unlike on creation, a null description is refused here.
        const std::string description = textField(body, "description");
        checkNameAndDescription(name, description);
        const auto pub = body.find("isPublic");
        if (pub == body.end() || !pub->is_boolean()) deckBadField("isPublic", "\"isPublic\" must be a boolean");
        const auto del = body.find("termIdsToDelete");
        if (del == body.end() || !del->is_array()) deckBadField("termIdsToDelete", "\"termIdsToDelete\" must be a list");
        // A set, so an id sent twice is deleted once, and the checks below can look ids up
        // directly.
        std::set<std::string> toDelete;
        for (const auto& d : *del) {
            if (!d.is_string()) deckBadField("termIdsToDelete", "\"termIdsToDelete\" must list texts");
            toDelete.insert(d.get<std::string>());
        }
        const auto terms = termsOf(body);
        std::set<std::string> stored;
        {
            // The inner block ends this reading statement before the transaction starts.
            auto s = store->db.prepare("SELECT id FROM public_deck_terms WHERE deck_id=?").with(id);
            while (s.step()) stored.insert(s.text(0));
        }
        // The statements below find terms by id alone, without the deck. This check and the next
        // are what tie those ids to this deck.
        for (const auto& d : toDelete)
            if (!stored.contains(d)) deckBadField("termIdsToDelete", "A term to delete is not in the deck");
        // A term may not be updated and deleted in one request, so an id that is also in toDelete
        // is refused as well.
        for (const auto& t : terms)
            if (t.id && (!stored.contains(*t.id) || toDelete.contains(*t.id)))
                deckBadField("terms", "A term's \"id\" is not in the deck");
        Transaction tx(store->db);
        for (const auto& d : toDelete) store->db.prepare("DELETE FROM public_deck_terms WHERE id=?").with(d).run();
        // The position in the list becomes the new order. If a, b, c are stored as 0, 1, 2 and the
        // request lists c and a new term, these get 0 and 1 while a and b keep 0 and 1; the terms
        // route then breaks the ties by rowid, giving a, c, b and the new term.
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const auto& t = terms[i];
            if (t.id)
                store->db
                    .prepare("UPDATE public_deck_terms SET text=?, translation=?, example=?, english=?, ord=? WHERE id=?")
                    .with(t.text, t.translation, t.example, t.english, static_cast<int>(i), *t.id)
                    .run();
            else
                store->insertTerm(id, t, static_cast<int>(i));
        }
        // Terms have no times of their own, so a change to them shows in the deck's updated_at.
        store->db.prepare("UPDATE public_decks SET name=?, description=?, is_public=?, updated_at=? WHERE id=?")
            .with(name, description, pub->get<bool>(), deckNow(), id)
            .run();
        tx.commit();
        sendJson(res, 200, *store->deck(id, uid));
    }));
    // Removes the deck with its terms and visits in one transaction, since the tables have no
    // cascade that would do it. The answer is an empty 204.
    http.Delete(oneDeck, route([store, userOf](const Request& req, Response& res) {
        const std::string uid = userOf(req);
        const std::string id = req.matches[1];
        store->requireOwner(id, uid);
        Transaction tx(store->db);
        // Each statement has a single placeholder for the deck id, so one loop can bind them all.
        for (const char* sql : {"DELETE FROM public_deck_terms WHERE deck_id=?", "DELETE FROM public_deck_visits WHERE deck_id=?",
                                "DELETE FROM public_decks WHERE id=?"})
            store->db.prepare(sql).with(id).run();
        tx.commit();
        res.status = 204;
    }));
    http.Post(oneDeck + "/set-visibility", route([store, userOf](const Request& req, Response& res) {
        const std::string uid = userOf(req);
        const std::string id = req.matches[1];
        store->requireOwner(id, uid);
        const std::string value = req.get_param_value("isPublic");
        // Just the exact lower-case words count. A missing parameter reads as an empty text and is
        // refused here too, so visibility cannot change by omission.
        if (value != "true" && value != "false") deckBadField("isPublic", "\"isPublic\" must be true or false");
        store->db.prepare("UPDATE public_decks SET is_public=?, updated_at=? WHERE id=?")
            .with(value == "true", deckNow(), id)
            .run();
        sendJson(res, 200, *store->deck(id, uid));
    }));
    // Adds a row for every call, also for repeated visits and the owner's own; deck/visited sorts
    // that out when it reads.
    http.Post(oneDeck + "/visit", route([store, userOf](const Request& req, Response& res) {
        const std::string uid = userOf(req);
        const std::string id = req.matches[1];
        const std::string source = req.get_param_value("source");
        if (source != "explore" && source != "link" && source != "owner_link")
            deckBadField("source", "\"source\" must be explore, link or owner_link");
        // Called for its 404, so that no visit is stored for an unknown deck. The source is
        // checked earlier, so a bad source gives 400 even then.
        store->ownerOf(id);
        store->db.prepare("INSERT INTO public_deck_visits(deck_id, uid, source, at) VALUES (?,?,?,?)")
            .with(id, uid, source, deckNow())
            .run();
        sendJson(res, 201, Json::object());
    }));
}

}  // namespace devbackend
