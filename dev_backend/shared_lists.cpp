/*
 * Serves shared word lists over HTTP: a searchable page of public decks, one deck by its code,
 * counted opens and adds, reports, and the move from an old deck id to a code. Requests pass
 * through the handler wrapper, which finds the user and turns a thrown refusal into a JSON error,
 * then reach one store that all routes share. The store keeps no deck in memory: it reads the
 * share row, then the owner's live list, course and terms from the database on each call. Opening
 * by code goes through one access check first, and the code that builds the deck relies on it.
 */
#include "shared_lists.h"

#include "term_pictures.h"

#include "db.h"
#include "dictionary.h"
#include "json_answer.h"

#include <QDateTime>
#include <QString>

#include <httplib.h>

#include <regex>
#include <set>

namespace devbackend {

namespace {

using Json = nlohmann::json;
using httplib::Request;
using httplib::Response;

// The routes below are regular expressions built by appending to this path, so a change here moves
// them all together.
const std::string kSharedStart = "/api/v1/public/shared-lists";
const char* const kSharedDeckOwner = "tavirol-decks";
// Stored as the seeded deck's public name, and also the fallback in rowOf when this owner's share
// has a null name.
const char* const kSharedDeckOwnerName = "Tavirol";
// Must itself pass isSharedCode, or openable would answer 404 for the seeded deck.
const char* const kSharedSeedCode = "deck2345";
const char* const kSharedSeedList = "seed-deck2345";
// Bound as text for the course row, while seed() writes the same number as an integer into the
// terms and the list. Change them together: the list finds its languages through that number, and
// with no matching course both languages come back empty.
const char* const kSharedSeedCourse = "900000001";
// The owner of one seeded public deck, as the local tests sign in.
const char* const kSharedLocalTestUser = "local-test-user";
// Counted in Unicode code points, not in bytes.
constexpr std::size_t kSharedMaxDetails = 500;
// Both the page size when the request gives no limit and the largest one it may ask for.
constexpr long long kSharedMaxLimit = 20;

// Thrown to end a request with a given status and JSON error. It does not derive from
// std::exception, so a catch of that type lets it pass; the handler wrapper in addSharedListRoutes
// catches it by its own type.
struct SharedRefusal {
    int status;
    std::string error;
    std::string message;
};
// Being noreturn, it lets callers use an optional or an iterator right after the check without an
// else branch.
[[noreturn]] void refuseShared(int status, std::string error, std::string message) {
    throw SharedRefusal{status, std::move(error), std::move(message)};
}

// Reduces a language code to its lower-case base, so that regional forms compare equal: "en-US"
// and "EN_gb" both give "en". A code without a separator comes back whole, and an empty one stays
// empty.
std::string sharedBaseOf(std::string code) {
    for (auto& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto cut = code.find_first_of("-_");
    return cut == std::string::npos ? code : code.substr(0, cut);
}

// UTC with milliseconds in ISO form, so the stored texts sort in time order.
std::string sharedNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(); }

// Eight characters from the digits 2 to 9 and lower-case letters without i, l and o. "deck2345"
// passes; "DECK2345" fails, as the code is not lowered first, and so does "deck2340" for its zero.
bool isSharedCode(const std::string& code) {
    static const std::regex pattern("^[2-9a-hjkmnp-z]{8}$");
    return std::regex_match(code, pattern);
}

// One share with what the reader sees of it.
struct SharedShareRow {
    // Together with listClientId this is the key to the owner's list in sync_lists. The terms are
    // read under this uid too, not under the reader's.
    std::string uid;
    std::string listClientId;
    std::string code;
    // "private" limits opening to the owner, and "public" is what the public page asks for. Any
    // other value opens for whoever has the code but stays off that page.
    std::string visibility;
    std::string ownerName;
    std::string description;
    // A stored counter, not a count of events: seeded decks start with a number that has no events
    // behind it, so it can't be rebuilt from shared_list_events.
    std::int64_t openedCount = 0;
    bool hidden = false;
};

// Holds references to the database and the dictionary, so both must outlive the store and thereby
// the routes that share it.
class SharedListStore {
public:
    // The order matters: seed() writes to shared_list_old, so the tables come first. The tables
    // for users, courses, terms, lists and shares are not created here and must exist already. On
    // an empty database seed() also puts "deck2345" ahead of the other decks, as the public page
    // sorts by rowid.
    SharedListStore(Db& db, const Dictionary& dictionary) : db_(db), dictionary_(dictionary) {
        db_.exec(
            "CREATE TABLE IF NOT EXISTS shared_list_events (code TEXT NOT NULL, uid TEXT NOT NULL, type TEXT NOT NULL, "
            "created_at TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS shared_list_reports (code TEXT NOT NULL, uid TEXT NOT NULL, reason TEXT NOT NULL, "
            "details TEXT, created_at TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS shared_list_old (old_id TEXT PRIMARY KEY, code TEXT NOT NULL);");
        seed();
        seedPublicDecks();
    }

    // The columns must stay in the order rowOf reads them by position; publicPage selects the same
    // eight. This lookup checks neither visibility nor whether the list still exists, which is the
    // work of openable.
    std::optional<SharedShareRow> byCode(const std::string& code) {
        auto s = db_.prepare("SELECT uid, list_client_id, code, visibility, public_name, description, opened_count, hidden "
                             "FROM term_list_shares WHERE code=?")
                     .with(code);
        if (!s.step()) return std::nullopt;
        return rowOf(s);
    }

    // The share when this user may open it.
    SharedShareRow openable(const std::string& code, const std::string& uid) {
        // A malformed code gets the same answer as an unknown one and costs no query.
        if (!isSharedCode(code)) refuseShared(404, "not_found", "No such list");
        auto row = byCode(code);
        // An unknown code, another user's private share and a deleted list all end in one
        // identical 404, so the answer does not tell a reader that a private list exists. The null
        // test comes first because the later tests read the row. The hidden flag is not tested: it
        // takes a deck off the public page, while its code still opens it.
        if (!row || (row->visibility == "private" && row->uid != uid) || !liveList(*row))
            refuseShared(404, "not_found", "No such list");
        return *row;
    }

    // Gives the owner's list record, or nothing when the list is absent or marked deleted. The
    // course id travels inside the record under "__course", replacing a stored key of that name,
    // so callers get both from one query.
    std::optional<Json> liveList(const SharedShareRow& row) {
        auto s = db_.prepare("SELECT record, course_id FROM sync_lists WHERE uid=? AND client_id=? AND deleted_at IS NULL")
                     .with(row.uid, row.listClientId);
        if (!s.step()) return std::nullopt;
        Json record = Json::parse(s.text(0), nullptr, false);
        // Parsing is told not to throw, so a broken record arrives as a discarded value. It
        // becomes an empty object here: the list then counts as live, with no title and no
        // members.
        if (!record.is_object()) record = Json::object();
        record["__course"] = s.integer(1);
        return record;
    }

    // Returns learning and translation languages in that order, or two empty texts when the owner
    // has no such course. On the public page an empty learning language does not match one such as
    // "en", so the deck drops out there.
    std::pair<std::string, std::string> courseLanguages(const std::string& uid, std::int64_t courseId) {
        auto s = db_.prepare("SELECT learning, translation FROM courses WHERE uid=? AND id=?").with(uid, std::to_string(courseId));
        if (!s.step()) return {"", ""};
        return {s.text(0), s.text(1)};
    }

    // Builds the full deck for one reader. Call it only with a row from openable: the live list is
    // dereferenced without a check. The languages are those of the owner's course, while
    // readerTranslation is the language this reader wants to see.
    Json list(const SharedShareRow& row, const std::string& uid, const std::string& readerTranslation) {
        const Json record = *liveList(row);
        const auto [learning, translation] = courseLanguages(row.uid, record.value("__course", std::int64_t{0}));
        const bool readerHasDictionary = dictionary_.serves(learning, readerTranslation);
        Json words = Json::array();
        const Json members = record.value("members", Json::array());
        // Keeps the owner's order. A member that is not a text, or whose term is deleted or
        // unreadable, is passed over without failing the deck.
        for (const auto& member : members) {
            if (!member.is_string()) continue;
            auto t = db_.prepare("SELECT record FROM sync_terms WHERE uid=? AND client_id=? AND deleted_at IS NULL")
                         .with(row.uid, member.get<std::string>());
            if (!t.step()) continue;
            const Json term = Json::parse(t.text(0), nullptr, false);
            if (!term.is_object()) continue;
            // reader_translation is always present and stays empty when the dictionary does not
            // serve the reader's pair, so a client can rely on the key.
            Json word{{"text", term.value("text", "")},
                      {"translation", term.value("translation", "")},
                      {"definition", term.value("definition", "")},
                      {"example", term.value("example", "")},
                      {"reader_translation", ""}};
            // Only integer ids are copied. That makes the presence of "sense_id" enough for the
            // typed read further down, which would throw on another type.
            for (const char* key : {"sense_id", "lexeme_id"})
                if (term.contains(key) && term[key].is_number_integer()) word[key] = term[key];
            if (readerHasDictionary) {
                word["reader_translation"] = dictionary_.translate(word["text"].get<std::string>(), learning, readerTranslation);
                // The "dictionary" part is added only when the owner's term names a sense and the
                // dictionary has details for it in the reader's language; otherwise the key is
                // left out.
                if (word.contains("sense_id"))
                    if (const auto details = dictionary_.senseDetails(word["sense_id"].get<long long>(), learning, readerTranslation)) {
                        const Json& sense = (*details)["sense"];
                        const Json& translations = sense["lexeme_translations"];
                        // Takes the first translation of the lexeme, or an empty text when there
                        // is none, since indexing an empty array would not be valid.
                        word["dictionary"] = Json{{"sense_id", sense["id"]},
                                                  {"text", (*details)["lemma"]},
                                                  {"translation", translations.empty() ? Json("") : translations[0]},
                                                  {"image_url", nullptr}};
                    }
            }
            words.push_back(std::move(word));
        }
        return Json{{"code", row.code},
                    {"title", record.value("title", "")},
                    {"description", row.description},
                    {"opened_count", row.openedCount},
                    {"owner_name", row.ownerName},
                    {"is_own", row.uid == uid},
                    {"visibility", row.visibility},
                    {"learning_language_code", learning},
                    {"translation_language_code", translation},
                    {"word_count", members.size()},
                    {"added_count", addedCount(row.code)},
                    {"words", words}};
    }

    // Counts events, not people: a reader who adds the deck twice counts as two, and the owner's
    // own adds count as well.
    std::int64_t addedCount(const std::string& code) {
        auto s = db_.prepare("SELECT COUNT(*) FROM shared_list_events WHERE code=? AND type='added'").with(code);
        return s.step() ? s.integer(0) : 0;
    }

    // Stores the event in every case, then raises opened_count for an "opened" by someone other
    // than the owner. An "added" needs no counter, as addedCount counts the rows when asked.
    void recordEvent(const SharedShareRow& row, const std::string& uid, const std::string& type) {
        db_.prepare("INSERT INTO shared_list_events(code, uid, type, created_at) VALUES (?,?,?,?)")
            .with(row.code, uid, type, sharedNow())
            .run();
        if (type == "opened" && uid != row.uid)
            db_.prepare("UPDATE term_list_shares SET opened_count=opened_count+1 WHERE code=?").with(row.code).run();
    }

    // Stores the report and leaves the share as it is; a report does not hide a deck. The details
    // column is the one in its table that may be null.
    void report(const SharedShareRow& row, const std::string& uid, const std::string& reason,
                const std::optional<std::string>& details) {
        db_.prepare("INSERT INTO shared_list_reports(code, uid, reason, details, created_at) VALUES (?,?,?,?,?)")
            .with(row.code, uid, reason, details, sharedNow())
            .run();
    }

    // Collects every deck that fits, then cuts out the page. Language and title lie in other
    // tables or inside JSON and are tested after the query, so offset and limit count matching
    // decks, not share rows. A limit in the SQL would give short pages and a wrong has_more. The
    // whole set is built for each request, including the covers of decks outside the page.
    Json publicPage(const std::string& uid, const std::string& learning, const std::string& search, long long offset,
                    long long limit, const httplib::Request& req) {
        auto s = db_.prepare("SELECT uid, list_client_id, code, visibility, public_name, description, opened_count, hidden "
                             "FROM term_list_shares WHERE visibility='public' AND hidden=0 ORDER BY rowid");
        std::vector<Json> matching;
        // A search of nothing but spaces trims to empty and then filters nothing.
        const QString wanted = QString::fromStdString(search).trimmed();
        while (s.step()) {
            const SharedShareRow row = rowOf(s);
            const auto record = liveList(row);
            if (!record) continue;
            const auto languages = courseLanguages(row.uid, record->value("__course", std::int64_t{0}));
            // Compares the learning language by its base alone: a reader asking for "en-GB" sees
            // decks from "en-US" courses. The translation language plays no part in the choice.
            if (sharedBaseOf(languages.first) != sharedBaseOf(learning)) continue;
            const std::string title = record->value("title", "");
            // The comparison goes through QString so that case is ignored beyond ASCII too:
            // "ÁRBOL" would find a title with "árbol".
            if (!wanted.isEmpty() && !QString::fromStdString(title).contains(wanted, Qt::CaseInsensitive)) continue;
            const Json members = record->value("members", Json::array());
            Json coverWords = Json::array();
            Json coverPictures = Json::array();
            for (const auto& member : members) {
                // Words and pictures fill up separately, four of each at most. The loop ends early
                // only once both are full, so a deck with few pictures is read further even after
                // its four words are found.
                if ((coverWords.size() >= 4 && coverPictures.size() >= 4) || !member.is_string()) break;
                auto t = db_.prepare("SELECT record FROM sync_terms WHERE uid=? AND client_id=? AND deleted_at IS NULL")
                             .with(row.uid, member.get<std::string>());
                if (!t.step()) continue;
                const Json term = Json::parse(t.text(0), nullptr, false);
                if (coverWords.size() < 4 && term.is_object() && term.value("text", Json()).is_string())
                    coverWords.push_back(term["text"]);
                if (coverPictures.size() < 4)
                    if (const auto address = termPictureCoverUrl(term, req)) coverPictures.push_back(*address);
            }
            matching.push_back(Json{{"code", row.code},
                                    {"title", title},
                                    {"description", row.description},
                                    {"owner_name", row.ownerName},
                                    {"is_own", row.uid == uid},
                                    {"word_count", members.size()},
                                    {"opened_count", row.openedCount},
                                    {"added_count", addedCount(row.code)},
                                    {"cover_image_urls", coverPictures},
                                    {"cover_words", coverWords}});
        }
        Json decks = Json::array();
        // With 23 matches and a limit of 20, offset 0 gives 20 decks and has_more is true as 20 <
        // 23; offset 20 gives the last 3 and 40 < 23 is false. An offset past the end gives an
        // empty array, not an error.
        for (long long i = offset; i < static_cast<long long>(matching.size()) && i < offset + limit; ++i)
            decks.push_back(matching[static_cast<std::size_t>(i)]);
        return Json{{"enabled", true}, {"decks", decks}, {"has_more", offset + limit < static_cast<long long>(matching.size())}};
    }

    // Old ids have their own table and need not have the form of a code: "seed-kitchen" leads to
    // "deck2345". The result is only the new code; whether the user may open it is decided when
    // that code is requested.
    std::optional<std::string> movedCode(const std::string& oldId) {
        auto s = db_.prepare("SELECT code FROM shared_list_old WHERE old_id=?").with(oldId);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    }

private:
    // Reads by position, so it fits only a query with the column order of byCode and publicPage.
    static SharedShareRow rowOf(Stmt& s) {
        SharedShareRow r;
        r.uid = s.text(0);
        r.listClientId = s.text(1);
        r.code = s.text(2);
        r.visibility = s.text(3);
        // The fallback applies to a null name only. An empty stored name stays empty, and another
        // owner's null name becomes empty, which reads as a learner without a name.
        r.ownerName = s.optText(4).value_or(r.uid == kSharedDeckOwner ? std::string(kSharedDeckOwnerName) : std::string());
        r.description = s.text(5);
        r.openedCount = s.integer(6);
        r.hidden = s.integer(7) != 0;
        return r;
    }

    // The deck "deck2345": an English deck for Spanish speakers, twenty dictionary words (their
    // senses as the English-Spanish dictionary gives them first) and ten of the owner's own;
    // the older deck "seed-kitchen" moved to it.
    void seed() {
        // The share is written in the same transaction as the rest, so finding its code means the
        // whole deck was seeded. Later starts return here and leave the deck as it now stands.
        if (db_.prepare("SELECT 1 FROM term_list_shares WHERE code=?").with(std::string(kSharedSeedCode)).step()) return;
        struct Word {
            const char* text;
            const char* translation;
            bool fromDictionary;
            const char* example;
        };
        const std::vector<Word> words{
            {"act", "actuar", true, "think before you act"},
            {"action", "acción", true, ""},
            {"active", "activo", true, "active tuberculosis"},
            {"address", "dirigir", true, ""},
            {"advance", "avanzar", true, ""},
            {"aim", "apuntar", true, ""},
            {"answer", "responder", true, "She didn't want to answer"},
            {"apple", "manzana", true, ""},
            {"apply", "aplicar", true, ""},
            {"around", "alrededor", true, ""},
            {"attack", "ataque", true, "the attack began at dawn"},
            {"average", "medio", true, ""},
            {"away", "lejos", true, ""},
            {"back", "atrás", true, ""},
            {"bar", "bar", true, ""},
            {"beautiful", "bonito", true, "a beautiful child"},
            {"black", "negro", true, "black leather jackets"},
            {"blind", "ciego", true, ""},
            {"block", "bloque", true, ""},
            {"blue", "azul", true, "he had eyes of bright blue"},
            {"kettle", "hervidor", false, "Put the kettle on"},
            {"spoon", "cuchara", false, ""},
            {"fork", "tenedor", false, ""},
            {"knife", "cuchillo", false, ""},
            {"plate", "plato", false, ""},
            {"bowl", "cuenco", false, ""},
            {"cup", "taza", false, "A cup of tea, please"},
            {"glass", "vaso", false, ""},
            {"oven", "horno", false, ""},
            {"sink", "fregadero", false, ""},
        };
        Transaction tx(db_);
        const std::string now = sharedNow();
        db_.prepare("INSERT OR IGNORE INTO users(uid, is_anonymous, created_at) VALUES (?,0,?)")
            .with(std::string(kSharedDeckOwner), now)
            .run();
        db_.prepare("INSERT OR IGNORE INTO courses(id, uid, learning, translation, preferences_json, created_at, updated_at) "
                    "VALUES (?,?,?,?,?,?,?)")
            .with(std::string(kSharedSeedCourse), std::string(kSharedDeckOwner), std::string("en-US"), std::string("es-ES"),
                  std::string("{}"), now, now)
            .run();
        Json members = Json::array();
        for (std::size_t i = 0; i < words.size(); ++i) {
            const Word& w = words[i];
            // Numbered from 1: the terms run from "seed-deck2345-t1" to "seed-deck2345-t30". The
            // members array repeats these ids, which is how a list finds its terms.
            const std::string clientId = std::string(kSharedSeedList) + "-t" + std::to_string(i + 1);
            Json record{{"text", w.text}, {"translation", w.translation}, {"definition", ""}, {"example", w.example}};
            // Takes the first sense of the first result. Without a hit the word is still seeded,
            // only without ids, and list() then adds no "dictionary" part for it. As seeding
            // happens once, a dictionary supplied later does not fill in the ids.
            if (w.fromDictionary) {
                const Json found = dictionary_.lookup(w.text, "en", "es");
                if (!found["results"].empty() && !found["results"][0]["senses"].empty()) {
                    record["lexeme_id"] = found["results"][0]["id"];
                    record["sense_id"] = found["results"][0]["senses"][0]["id"];
                }
            }
            db_.prepare("INSERT OR IGNORE INTO sync_terms(uid, client_id, course_id, record, change_id) VALUES (?,?,?,?,0)")
                .with(std::string(kSharedDeckOwner), clientId, std::int64_t{900000001}, record.dump())
                .run();
            members.push_back(clientId);
        }
        const Json list{{"title", "Everyday English"}, {"members", members}};
        db_.prepare("INSERT OR IGNORE INTO sync_lists(uid, client_id, course_id, record, change_id) VALUES (?,?,?,?,0)")
            .with(std::string(kSharedDeckOwner), std::string(kSharedSeedList), std::int64_t{900000001}, list.dump())
            .run();
        db_.prepare("INSERT OR IGNORE INTO term_list_shares(uid, list_client_id, code, visibility, public_name, description) "
                    "VALUES (?,?,?,?,?,?)")
            .with(std::string(kSharedDeckOwner), std::string(kSharedSeedList), std::string(kSharedSeedCode), std::string("public"),
                  std::string(kSharedDeckOwnerName), std::string("Thirty words for every day"))
            .run();
        db_.prepare("INSERT OR IGNORE INTO shared_list_old(old_id, code) VALUES (?,?)")
            .with(std::string("seed-kitchen"), std::string(kSharedSeedCode))
            .run();
        tx.commit();
    }

    // Public decks of other learners: 22 more English decks for Spanish speakers (with
    // "deck2345", over one page of 20), one of them of the local test user, and 3 Spanish
    // decks for English speakers.
    void seedPublicDecks() {
        // "endeckmy" stands for the whole batch, since all these decks are committed together. A
        // deck added to the lists below will therefore not appear in a database that already has
        // this code.
        if (db_.prepare("SELECT 1 FROM term_list_shares WHERE code=?").with(std::string("endeckmy")).step()) return;
        struct Owner {
            const char* uid;
            const char* name;  // "" shows as a learner without a name
            const char* course;
        };
        // The order is used below: the first three share the decks in turn, and index 3 must
        // remain the local test user, who gets the last one.
        const Owner owners[] = {{"seed-learner-marta", "Marta", "900000011"},
                                {"seed-learner-leo", "Leo", "900000012"},
                                {"seed-learner-sam", "", "900000013"},
                                {kSharedLocalTestUser, "Test user", "900000014"}};
        const Owner spanishOwner{"seed-learner-ana", "Ana", "900000015"};
        struct Deck {
            const char* title;
            std::vector<std::pair<const char*, const char*>> words;
        };
        const std::vector<Deck> english{
            {"Kitchen talk", {{"kettle", "hervidor"}, {"spoon", "cuchara"}, {"plate", "plato"}, {"oven", "horno"}}},
            {"Travel phrases", {{"ticket", "billete"}, {"luggage", "equipaje"}, {"passport", "pasaporte"}}},
            {"Office words", {{"desk", "escritorio"}, {"meeting", "reunión"}, {"printer", "impresora"}}},
            {"At the market", {{"apple", "manzana"}, {"bread", "pan"}, {"cheese", "queso"}, {"price", "precio"}}},
            {"Weather", {{"rain", "lluvia"}, {"snow", "nieve"}, {"wind", "viento"}}},
            {"Colours", {{"red", "rojo"}, {"green", "verde"}, {"blue", "azul"}, {"black", "negro"}}},
            {"Family", {{"mother", "madre"}, {"father", "padre"}, {"sister", "hermana"}}},
            {"Body parts", {{"hand", "mano"}, {"head", "cabeza"}, {"knee", "rodilla"}}},
            {"In the city", {{"street", "calle"}, {"bridge", "puente"}, {"square", "plaza"}}},
            {"Animals", {{"cat", "gato"}, {"dog", "perro"}, {"horse", "caballo"}, {"bird", "pájaro"}}},
            {"Clothes", {{"shirt", "camisa"}, {"shoe", "zapato"}, {"coat", "abrigo"}}},
            {"Sports", {{"ball", "pelota"}, {"race", "carrera"}, {"team", "equipo"}}},
            {"Music", {{"song", "canción"}, {"drum", "tambor"}, {"guitar", "guitarra"}}},
            {"School days", {{"teacher", "profesor"}, {"lesson", "lección"}, {"pencil", "lápiz"}}},
            {"Feelings", {{"happy", "feliz"}, {"sad", "triste"}, {"angry", "enfadado"}}},
            {"Numbers", {{"one", "uno"}, {"two", "dos"}, {"three", "tres"}, {"four", "cuatro"}}},
            {"Time words", {{"today", "hoy"}, {"tomorrow", "mañana"}, {"week", "semana"}}},
            {"The house", {{"door", "puerta"}, {"window", "ventana"}, {"roof", "tejado"}}},
            {"Garden", {{"tree", "árbol"}, {"flower", "flor"}, {"grass", "hierba"}}},
            {"Health", {{"doctor", "médico"}, {"fever", "fiebre"}, {"medicine", "medicina"}}},
            {"Jobs", {{"baker", "panadero"}, {"nurse", "enfermera"}, {"farmer", "granjero"}}},
            {"My own words", {{"window seat", "asiento de ventana"}, {"homework", "deberes"}, {"weekend", "fin de semana"}}},
        };
        const std::vector<Deck> spanish{
            {"Saludos", {{"hola", "hello"}, {"adiós", "goodbye"}, {"gracias", "thank you"}}},
            {"La comida", {{"arroz", "rice"}, {"pollo", "chicken"}, {"sopa", "soup"}}},
            {"En la playa", {{"arena", "sand"}, {"ola", "wave"}, {"sol", "sun"}}},
        };
        // The 31 characters isSharedCode accepts, which is why codeOf divides by 31. A character
        // outside that set would make decks that are listed but can't be opened.
        static const char* const alphabet = "23456789abcdefghjkmnpqrstuvwxyz";
        // Writes the index as two base-31 digits after a six-character prefix, eight in all: 0
        // gives "endeck22", 8 gives "endeck2a" and 20 gives "endeck2p". Codes repeat from index
        // 961 on.
        const auto codeOf = [](const char* prefix, std::size_t i) {
            return std::string(prefix) + alphabet[(i / 31) % 31] + alphabet[i % 31];
        };
        Transaction tx(db_);
        const std::string now = sharedNow();
        const auto addOwner = [&](const Owner& o, const char* learning, const char* translation) {
            db_.prepare("INSERT OR IGNORE INTO users(uid, is_anonymous, created_at) VALUES (?,0,?)").with(std::string(o.uid), now).run();
            db_.prepare("INSERT OR IGNORE INTO courses(id, uid, learning, translation, preferences_json, created_at, updated_at) "
                        "VALUES (?,?,?,?,?,?,?)")
                .with(std::string(o.course), std::string(o.uid), std::string(learning), std::string(translation),
                      std::string("{}"), now, now)
                .run();
        };
        // Derives every id from the code, which keeps decks apart: "endeck22" gives the list
        // "seed-endeck22" and its first term "seed-endeck22-t1". The owner's course must be the
        // one addOwner wrote, as the deck's languages come from it.
        const auto addDeck = [&](const Owner& o, const Deck& d, const std::string& code, std::int64_t opened) {
            const std::string listId = "seed-" + code;
            Json members = Json::array();
            for (std::size_t w = 0; w < d.words.size(); ++w) {
                const std::string termId = listId + "-t" + std::to_string(w + 1);
                const Json record{{"text", d.words[w].first}, {"translation", d.words[w].second}, {"definition", ""}, {"example", ""}};
                db_.prepare("INSERT OR IGNORE INTO sync_terms(uid, client_id, course_id, record, change_id) VALUES (?,?,?,?,0)")
                    .with(std::string(o.uid), termId, std::int64_t{std::stoll(o.course)}, record.dump())
                    .run();
                members.push_back(termId);
            }
            const Json list{{"title", d.title}, {"members", members}};
            db_.prepare("INSERT OR IGNORE INTO sync_lists(uid, client_id, course_id, record, change_id) VALUES (?,?,?,?,0)")
                .with(std::string(o.uid), listId, std::int64_t{std::stoll(o.course)}, list.dump())
                .run();
            const std::string publicName = o.name;
            db_.prepare("INSERT OR IGNORE INTO term_list_shares(uid, list_client_id, code, visibility, public_name, description, "
                        "opened_count) VALUES (?,?,?,?,?,?,?)")
                .with(std::string(o.uid), listId, code, std::string("public"), publicName, std::string(), opened)
                .run();
        };
        for (const auto& o : owners) addOwner(o, "en-US", "es-ES");
        addOwner(spanishOwner, "es-ES", "en-US");
        for (std::size_t i = 0; i < english.size(); ++i) {
            // the last one is the local test user's own
            const Owner& o = i + 1 == english.size() ? owners[3] : owners[i % 3];
            // Owners rotate by i % 3, so the 21 decks before the last split seven each. The opened
            // count is (i * 3) % 17, which only varies the numbers: index 5 gives 15, index 6
            // gives 1, and the last deck, index 21, gives 12.
            addDeck(o, english[i], i + 1 == english.size() ? std::string("endeckmy") : codeOf("endeck", i), std::int64_t(i * 3 % 17));
        }
        for (std::size_t i = 0; i < spanish.size(); ++i) addDeck(spanishOwner, spanish[i], codeOf("esdeck", i), std::int64_t(i));
        tx.commit();
    }

    Db& db_;
    const Dictionary& dictionary_;
};

// An empty body, broken JSON and valid JSON that is not an object, such as an array, all get the
// same 400, so callers can search for keys at once.
Json sharedBody(const Request& req) {
    const Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) refuseShared(400, "bad_request", "The body must be a JSON object");
    return body;
}

// Reads an optional whole number within low and high, both included. An absent parameter gives the
// fallback unchecked, so the caller must pass one that is in range.
long long sharedNumberParam(const Request& req, const char* key, long long fallback, long long low, long long high) {
    if (!req.has_param(key)) return fallback;
    const std::string text = req.get_param_value(key);
    // At most nine digits, so the conversion below can't overflow. A sign, a space or an empty
    // value fails here: "-1" is refused as not a number, while a limit of 0 or 21 passes here and
    // is refused as out of range.
    static const std::regex digits("^[0-9]{1,9}$");
    if (!std::regex_match(text, digits)) refuseShared(400, "bad_request", std::string("\"") + key + "\" must be a number");
    const long long v = std::stoll(text);
    if (v < low || v > high) refuseShared(400, "bad_request", std::string("\"") + key + "\" is out of range");
    return v;
}

}  // namespace

// Registers the five routes. The lambdas share ownership of the store, which lives as long as they
// do, but the database and the dictionary are held by reference and must outlive the HTTP server's
// use of these routes.
void addSharedListRoutes(httplib::Server& http, Db& db, const Dictionary& dictionary, const RouteGuard& wrap,
                         const std::function<std::string(const Request&)>& userOf) {
    auto store = std::make_shared<SharedListStore>(db, dictionary);
    // Captures userOf by value because the route lambdas stay in use after this function returns.
    // The user is found outside the try, so an exception from userOf that is not a SharedRefusal,
    // like any other such exception from the body, goes on to the wrapper around the handler.
    auto handler = [userOf](std::function<void(const std::string&, const Request&, Response&)> body) {
        return [userOf, body = std::move(body)](const Request& req, Response& res) {
            const std::string uid = userOf(req);
            try {
                body(uid, req, res);
            } catch (const SharedRefusal& r) {
                sendJson(res, r.status, Json{{"error", r.error}, {"message", r.message}});
            }
        };
    };
    http.Get(kSharedStart, wrap(handler([store](const std::string& uid, const Request& req, Response& res) {
        const std::string learning = req.has_param("learning_language_code") ? req.get_param_value("learning_language_code") : "";
        // A parameter that is absent and one that is empty end in the same 400.
        if (learning.empty()) refuseShared(400, "bad_request", "\"learning_language_code\" is required");
        const long long offset = sharedNumberParam(req, "offset", 0, 0, 1000000);
        const long long limit = sharedNumberParam(req, "limit", kSharedMaxLimit, 1, kSharedMaxLimit);
        const std::string search = req.has_param("search") ? req.get_param_value("search") : "";
        sendJson(res, 200, store->publicPage(uid, learning, search, offset, limit, req));
    })));
    // Does not clash with the single-deck route, whose pattern takes one path segment while this
    // one needs two. A bare "/old" falls to that route and gets its 404, as it is not a valid
    // code.
    http.Get(kSharedStart + "/old/([^/]+)", wrap(handler([store](const std::string&, const Request& req, Response& res) {
        const auto code = store->movedCode(req.matches[1]);
        if (!code) refuseShared(404, "not_found", "No such deck");
        sendJson(res, 200, Json{{"code", *code}});
    })));
    // Reading a deck does not count as opening it; the counter moves only when the client posts an
    // "opened" event.
    http.Get(kSharedStart + "/([^/]+)", wrap(handler([store](const std::string& uid, const Request& req, Response& res) {
        const SharedShareRow row = store->openable(req.matches[1], uid);
        const std::string reader = req.has_param("translation_language_code") ? req.get_param_value("translation_language_code") : "";
        sendJson(res, 200, Json{{"enabled", true}, {"list", store->list(row, uid, reader)}});
    })));
    // Access is checked before the body is read, so an unknown or private code gives 404 even when
    // the body is malformed.
    http.Post(kSharedStart + "/([^/]+)/events", wrap(handler([store](const std::string& uid, const Request& req, Response& res) {
        const SharedShareRow row = store->openable(req.matches[1], uid);
        const Json body = sharedBody(req);
        const auto type = body.find("type");
        // The tests run in this order because the end iterator must not be dereferenced. The
        // accepted types are the exact texts that recordEvent and addedCount compare with.
        if (type == body.end() || !type->is_string() || (*type != "opened" && *type != "added"))
            refuseShared(400, "bad_request", "\"type\" must be opened or added");
        store->recordEvent(row, uid, type->get<std::string>());
        sendJson(res, 200, Json{{"enabled", true}});
    })));
    http.Post(kSharedStart + "/([^/]+)/reports", wrap(handler([store](const std::string& uid, const Request& req, Response& res) {
        const SharedShareRow row = store->openable(req.matches[1], uid);
        const Json body = sharedBody(req);
        const auto reason = body.find("reason");
        static const std::set<std::string> reasons{"offensive", "spam", "wrong_words", "other"};
        if (reason == body.end() || !reason->is_string() || !reasons.contains(reason->get<std::string>()))
            refuseShared(400, "bad_request", "\"reason\" must be offensive, spam, wrong_words or other");
        std::optional<std::string> details;
        // An explicit null counts as no details. An empty text is kept as an empty text, distinct
        // from null.
        if (const auto it = body.find("details"); it != body.end() && !it->is_null()) {
            if (!it->is_string()) refuseShared(400, "bad_request", "\"details\" must be a text");
            // Converting to UCS-4 makes each code point count as one, so an emoji that takes four
            // bytes in UTF-8 uses one of the 500.
            if (QString::fromStdString(it->get<std::string>()).toUcs4().size() > static_cast<qsizetype>(kSharedMaxDetails))
                refuseShared(400, "bad_request", "\"details\" must be at most 500 characters");
            details = it->get<std::string>();
        }
        store->report(row, uid, reason->get<std::string>(), details);
        sendJson(res, 200, Json{{"enabled", true}});
    })));
}

}  // namespace devbackend
