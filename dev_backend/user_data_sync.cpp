/*
 * Keeps the terms, lists, lessons and settings of a user in step between devices. The routes
 * identify the user, check the body and hand its batch to UserDataSync, which applies the items in
 * one transaction and answers a verdict for each. An item is compared with its stored row, merged
 * into it and written through SyncStore under a new change id. Those ids come from one sequence
 * shared by the four tables, so a device can page through the changes of every kind with a single
 * "since" number. A rejected item does not stop the rest of its batch, while a refused request
 * applies nothing.
 */
#include "user_data_sync.h"

#include "db.h"
#include "json_answer.h"

#include <QDateTime>
#include <QString>

#include <httplib.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace devbackend {

namespace {

using Json = nlohmann::json;
using httplib::Request;
using httplib::Response;

const std::string kUserData = "/api/v1/public/user-data";

// Names of the synced settings the application knows.
const std::set<std::string> kSettingNames{"learning", "sounds",      "word_list", "listening",
                                          "reminders", "ui_language", "course",    "tips_seen"};

// Settings whose objects merge key by key: a key changed on one device keeps that change,
// changed on two the later change wins. The others are kept whole.
const std::set<std::string> kKeyedSettings{"learning", "sounds", "word_list", "listening", "reminders"};

// These text limits count UTF-8 bytes, not characters, because textOf compares the size of the
// std::string.
constexpr std::size_t kMaxShortText = 1000;
constexpr std::size_t kMaxLongText = 5000;
constexpr std::size_t kMaxHistory = 10000;
constexpr std::size_t kMaxMembers = 20000;

// A refusal of the whole request.
struct SyncRefusal {
    int status;
    std::string error;
    std::string message;
};
// Caught by the route handler and turned into an error body. It is thrown before a batch is
// opened, so no item has been applied at that point.
[[noreturn]] void refuseRequest(int status, std::string error, std::string message) {
    throw SyncRefusal{status, std::move(error), std::move(message)};
}
[[noreturn]] void badSyncRequest(std::string message) { refuseRequest(400, "bad_request", std::move(message)); }

// The refusal of one item of a batch.
struct ItemRejected {
    std::string reason;
};
// Only eachItem catches this, so it may be thrown only while a batch item is being applied. The
// batch is still committed afterwards, so an item must be rejected before its first write.
[[noreturn]] void rejectItem(std::string reason) { throw ItemRejected{std::move(reason)}; }

// One stored record of a table.
struct Row {
    // 0 marks a row that is not stored yet; SyncStore::write inserts it then and fills in the id.
    std::int64_t id = 0;
    // For a setting this holds the setting's name, which makes the name unique per user through
    // the table's UNIQUE constraint.
    std::string clientId;
    // Stays 0 for settings, which belong to no course.
    std::int64_t courseId = 0;
    Json record;
    // The text of the last change applied, compared with an incoming one to recognise a resend.
    // Terms put the sender in front of it; the other kinds keep the item's JSON alone.
    std::optional<std::string> lastChange;
    std::int64_t changeId = 0;
    // A deleted row keeps its record and stays in the table, so that the feed can tell other
    // devices about the deletion.
    std::optional<std::string> deletedAt;
};

// The four tables share one shape; their names are fixed here, never taken from a request.
struct Table {
    const char* name;
};
constexpr Table kTerms{"sync_terms"};
constexpr Table kLists{"sync_lists"};
constexpr Table kLessons{"sync_lessons"};
constexpr Table kSettings{"sync_settings"};

// The record of a fresh row is JSON null, which is why the handlers turn it into an object or
// replace it before they fill it.
Row freshRow(const std::string& clientId) {
    Row r;
    r.clientId = clientId;
    return r;
}

// A table name cannot be a bound parameter in SQL, so it is spliced in. That is acceptable only
// because the names are the constants above.
std::string sql(const Table& t, const std::string& before, const std::string& after) {
    return before + t.name + after;
}

// Goes through QString so that letters outside ASCII are lowered too; " Haus " and "haus" become
// the same text.
std::string folded(const std::string& s) { return QString::fromStdString(s).trimmed().toLower().toStdString(); }

// Two terms of one course with this key have the same wording: the key is indexed, so a new
// term finds its twin without reading the course's terms.
std::string matchKeyOf(const Json& record) {
    if (!record.is_object()) return {};
    const auto textOf = [&](const char* key) {
        const auto it = record.find(key);
        return it != record.end() && it->is_string() ? folded(it->get<std::string>()) : std::string();
    };
    // The separator keeps the two parts apart: without it "ab" with "c" and "a" with "bc" would
    // share a key. A term "Haus" with the translation "House" gives "haus", the separator and
    // "house".
    return textOf("text") + '\x1f' + textOf("translation");
}

// The storage side of the sync: it prepares the schema when constructed and gives rows a new
// change id whenever they are written. It only borrows the database, which must outlive it. Apart
// from eachItem's batch transaction, callers get no grouping of several writes from here.
class SyncStore {
public:
    explicit SyncStore(Db& db) : db_(db) {
        for (const Table& t : {kTerms, kLists, kLessons, kSettings}) {
            db_.exec(sql(t, "CREATE TABLE IF NOT EXISTS ",
                         "(id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL, client_id TEXT NOT NULL, "
                         "course_id INTEGER NOT NULL DEFAULT 0, record TEXT NOT NULL, last_change TEXT, "
                         "change_id INTEGER NOT NULL, deleted_at TEXT, UNIQUE(uid, client_id))"));
            // Serves the feed, which asks for a user's rows above a change id in the order of that
            // id.
            db_.exec(sql(t, std::string("CREATE INDEX IF NOT EXISTS ") + t.name + "_feed ON ", "(uid, change_id)"));
        }
        // AUTOINCREMENT keeps SQLite from handing out an id again after its row was deleted. A
        // reused, lower id would lie behind the "since" of a device and be missed.
        db_.exec("CREATE TABLE IF NOT EXISTS sync_change_ids (id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL)");
        // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so both later columns are
        // added separately, on a new file as well as on an old one.
        addTermMatchKeys();
        addColumnIfMissing("sync_terms", "applied");
    }

    Db& db() { return db_; }

    // One sequence serves all users and all four tables, so the ids of one user rise but have
    // gaps. The row id must be read right after the insert, before another insert on this
    // connection replaces it.
    std::int64_t nextChangeId(const std::string& uid) {
        db_.prepare("INSERT INTO sync_change_ids(uid) VALUES (?)").with(uid).run();
        return sqlite3_last_insert_rowid(db_.handle());
    }

    // The columns selected here and in the two lookups below must stay in the order that rowOf
    // reads them.
    std::optional<Row> byClientId(const Table& t, const std::string& uid, const std::string& clientId) {
        return first(sql(t, "SELECT id, client_id, course_id, record, last_change, change_id, deleted_at FROM ",
                         " WHERE uid=? AND client_id=?"),
                     uid, clientId);
    }
    // The uid in the condition matters: row ids are shared between users, and a request may name
    // any number.
    std::optional<Row> byId(const Table& t, const std::string& uid, std::int64_t id) {
        return first(sql(t, "SELECT id, client_id, course_id, record, last_change, change_id, deleted_at FROM ",
                         " WHERE uid=? AND id=?"),
                     uid, id);
    }
    // The oldest live term of the course with this wording key.
    std::optional<Row> liveTermMatching(const std::string& uid, std::int64_t courseId, const std::string& key) {
        // Taking the lowest id makes repeated additions of the same wording end up in the same
        // row.
        return first(sql(kTerms, "SELECT id, client_id, course_id, record, last_change, change_id, deleted_at FROM ",
                         " WHERE uid=? AND course_id=? AND match_key=? AND deleted_at IS NULL ORDER BY id LIMIT 1"),
                     uid, courseId, key);
    }

    // Writes the row (inserting it when its id is 0) under a new change id.
    Row write(const Table& t, const std::string& uid, Row row) {
        // Takes the change id before the row insert, so that the last_insert_rowid read after that
        // insert belongs to the row and not to the change sequence. The returned copy carries both
        // ids, which the verdicts show.
        row.changeId = nextChangeId(uid);
        const std::string record = row.record.dump();
        if (row.id == 0) {
            db_.prepare(sql(t, "INSERT INTO ",
                            "(uid, client_id, course_id, record, last_change, change_id, deleted_at) VALUES (?,?,?,?,?,?,?)")
                            .c_str())
                .with(uid, row.clientId, row.courseId, record, row.lastChange, row.changeId, row.deletedAt)
                .run();
            row.id = sqlite3_last_insert_rowid(db_.handle());
        } else {
            // The client id is not updated: a term reached by its id or by its wording keeps the
            // client id it was first stored under.
            db_.prepare(sql(t, "UPDATE ", " SET course_id=?, record=?, last_change=?, change_id=?, deleted_at=? "
                                          "WHERE uid=? AND id=?")
                            .c_str())
                .with(row.courseId, record, row.lastChange, row.changeId, row.deletedAt, uid, row.id)
                .run();
        }
        // Only sync_terms has this column. It is recomputed on each write, since the wording may
        // have changed and an outdated key would make liveTermMatching miss the term or find it by
        // its old wording.
        if (std::string_view(t.name) == kTerms.name)
            db_.prepare("UPDATE sync_terms SET match_key=? WHERE id=?").with(matchKeyOf(row.record), row.id).run();
        return row;
    }

    // The history changes applied to a term (see AppliedHistories); a row written before
    // they were kept has none.
    Json appliedHistories(std::int64_t rowId) {
        auto s = db_.prepare("SELECT applied FROM sync_terms WHERE id=?").with(rowId);
        if (!s.step() || s.isNull(0)) return Json::array();
        // Text that cannot be parsed gives a discarded value rather than an exception, and the
        // term then counts as having no applied histories.
        Json j = Json::parse(s.text(0), nullptr, false);
        return j.is_array() ? j : Json::array();
    }
    void setAppliedHistories(std::int64_t rowId, const Json& applied) {
        db_.prepare("UPDATE sync_terms SET applied=? WHERE id=?").with(applied.dump(), rowId).run();
    }

    // A live course of the user with a decimal id.
    bool liveCourse(const std::string& uid, std::int64_t courseId) {
        if (courseId <= 0) return false;
        // The ids in the courses table are compared as text, so the number is bound in its decimal
        // form.
        return db_.prepare("SELECT 1 FROM courses WHERE uid=? AND id=? AND deleted_at IS NULL")
            .with(uid, std::to_string(courseId))
            .step();
    }

    // Deleted courses are answered too, with a flag, because records in the feed may still refer
    // to them.
    std::optional<Json> courseOf(const std::string& uid, std::int64_t courseId) {
        auto s = db_.prepare("SELECT learning, translation, deleted_at FROM courses WHERE uid=? AND id=?")
                     .with(uid, std::to_string(courseId));
        if (!s.step()) return std::nullopt;
        return Json{{"id", courseId},
                    {"learning_language_code", s.text(0)},
                    {"translation_language_code", s.text(1)},
                    {"deleted", !s.isNull(2)}};
    }

    struct FeedItem {
        std::string kind;
        Row row;
    };
    // Joins the four tables into one list ordered by change id. If a term was written under 7, a
    // setting under 8 and a list under 9, a call with since 7 returns the setting and then the
    // list.
    std::vector<FeedItem> feed(const std::string& uid, std::int64_t since, int count) {
        std::string query;
        for (const char* kind : {"terms", "lists", "lessons", "settings"}) {
            if (!query.empty()) query += " UNION ALL ";
            query += std::string("SELECT '") + kind +
                     "', id, client_id, course_id, record, last_change, change_id, deleted_at FROM sync_" +
                     (std::string(kind) == "lists" ? std::string("lists") : std::string(kind)) +
                     " WHERE uid=? AND change_id>?";
        }
        query += " ORDER BY change_id LIMIT ?";
        // One pair of uid and since is bound for each of the four selects, in their order, and the
        // limit comes last. A fifth kind needs another pair here.
        auto s = db_.prepare(query.c_str()).with(uid, since, uid, since, uid, since, uid, since, std::int64_t{count});
        std::vector<FeedItem> out;
        while (s.step()) {
            Row r;
            // The kind takes column 0, so the columns lie one further along than in rowOf.
            r.id = s.integer(1);
            r.clientId = s.text(2);
            r.courseId = s.integer(3);
            r.record = Json::parse(s.text(4));
            r.lastChange = s.optText(5);
            r.changeId = s.integer(6);
            r.deletedAt = s.optText(7);
            out.push_back({s.text(0), std::move(r)});
        }
        return out;
    }

private:
    // A column added to a file made before it (the table's name and the column's are fixed
    // here, never taken from a request).
    void addColumnIfMissing(const std::string& table, const std::string& column) {
        bool present = false;
        {
            // Column 1 of a table_info row is the column's name.
            auto columns = db_.prepare(("PRAGMA table_info(" + table + ")").c_str());
            while (columns.step()) present = present || columns.text(1) == column;
        }
        if (!present) db_.exec("ALTER TABLE " + table + " ADD COLUMN " + column + " TEXT");
    }

    // The terms' wording keys: the column is added to a file made before it, and rows
    // without a key get theirs once.
    void addTermMatchKeys() {
        addColumnIfMissing("sync_terms", "match_key");
        // The keys are collected first and written afterwards, so the table is not changed while
        // the select is still walking over it.
        std::vector<std::pair<std::int64_t, std::string>> keys;
        {
            auto rows = db_.prepare("SELECT id, record FROM sync_terms WHERE match_key IS NULL");
            while (rows.step()) keys.emplace_back(rows.integer(0), matchKeyOf(Json::parse(rows.text(1), nullptr, false)));
        }
        if (!keys.empty()) {
            // Groups the updates into a single commit instead of one for each term.
            Transaction txn(db_);
            for (const auto& [id, key] : keys)
                db_.prepare("UPDATE sync_terms SET match_key=? WHERE id=?").with(key, id).run();
            txn.commit();
        }
        // Must follow the column's creation, since the index names match_key.
        db_.exec("CREATE INDEX IF NOT EXISTS sync_terms_match ON sync_terms(uid, course_id, match_key)");
    }

    // Reads the columns by position in the order id, client_id, course_id, record, last_change,
    // change_id, deleted_at.
    static Row rowOf(const Stmt& s) {
        Row r;
        r.id = s.integer(0);
        r.clientId = s.text(1);
        r.courseId = s.integer(2);
        r.record = Json::parse(s.text(3));
        r.lastChange = s.optText(4);
        r.changeId = s.integer(5);
        r.deletedAt = s.optText(6);
        return r;
    }
    template <class... A>
    std::optional<Row> first(const std::string& query, const A&... values) {
        auto s = db_.prepare(query.c_str()).with(values...);
        if (!s.step()) return std::nullopt;
        return rowOf(s);
    }

    Db& db_;
};

// ---- Reading one item ---------------------------------------------------------------------

std::string trimmed(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

// A missing key and a null both give none, so a caller cannot tell them apart. A value of another
// type or over the limit rejects the item instead of being cut.
std::optional<std::string> textOf(const Json& j, const char* key, std::size_t maxBytes) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) rejectItem(std::string("\"") + key + "\" must be a text");
    std::string value = it->get<std::string>();
    if (value.size() > maxBytes) rejectItem(std::string("\"") + key + "\" is too long");
    return value;
}

// A number written with a fraction, such as 5.0, is no integer in JSON terms here and rejects the
// item.
std::optional<std::int64_t> integerOf(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_number_integer()) rejectItem(std::string("\"") + key + "\" must be an integer");
    return it->get<std::int64_t>();
}

// Some callers ignore the result and use the call only to have a malformed time rejected.
std::optional<QDateTime> timeOf(const Json& j, const char* key) {
    const auto text = textOf(j, key, 64);
    if (!text) return std::nullopt;
    const QDateTime t = QDateTime::fromString(QString::fromStdString(*text), Qt::ISODateWithMs);
    if (!t.isValid()) rejectItem(std::string("\"") + key + "\" must be an ISO-8601 time");
    return t;
}

// Trims only to test for blank text; the id is returned and stored exactly as sent.
std::string clientIdOf(const Json& item) {
    if (!item.is_object()) rejectItem("An item must be an object");
    const auto id = textOf(item, "client_id", 200);
    if (!id || trimmed(*id).empty()) rejectItem("\"client_id\" is required");
    return *id;
}

// The stored record as the feed and the verdicts show it.
Json shown(const Row& row, bool withCourse = true) {
    // The row's own columns are set after the record is copied, so they win over members of the
    // same name.
    Json out = row.record;
    out["id"] = row.id;
    out["client_id"] = row.clientId;
    if (withCourse) out["learning_course_id"] = row.courseId;
    out["change_id"] = row.changeId;
    if (row.deletedAt) out["deleted_at"] = *row.deletedAt;
    return out;
}

// Shows no id or client id: the record already holds the name that identifies a setting.
Json shownSetting(const Row& row) {
    Json out = row.record;
    out["change_id"] = row.changeId;
    return out;
}

// A null in the source leaves the target's value alone; it does not clear it.
void copyIfPresent(Json& to, const Json& from, const char* key) {
    const auto it = from.find(key);
    if (it != from.end() && !it->is_null()) to[key] = *it;
}

// Where a sent history starts: the base history its sender had agreed with the backend, or,
// without one, whether the change named the stored term by id (a local term that a
// download tied to it) or came as a new term.
std::string historyOrigin(const std::optional<std::string>& base, bool namedById) {
    // The prefix keeps an empty base ("base:") distinct from a change without a base, which is
    // "linked" or "new".
    if (base) return "base:" + *base;
    return namedById ? "linked" : "new";
}

// How many applied histories a term keeps (the oldest go first).
constexpr std::size_t kMaxAppliedHistories = 32;

// `replaced` tells the caller that the stored history was dropped, so the sent times count even if
// they are older than the stored ones.
struct MergedHistory {
    std::string history;
    bool replaced = false;
};

// The stored history after a change. A history that does not start with its base replaces
// the stored one. Otherwise the answers sent after what the backend already took from this
// sender and origin follow the stored history: that is the base (nothing without one), or
// the longest history this sender already had applied from the same origin. So a change
// resent after its answer was lost, with more answers since, adds only the newer answers,
// and one that an applied history already covers adds nothing. `applied` holds the term's
// applied histories ({"sender", "origin", "sent"}) and is brought up to date.
MergedHistory mergedHistory(const std::string& stored, Json& applied, const std::string& sender,
                            const std::string& origin, const std::optional<std::string>& base,
                            const std::string& sent) {
    // With base "ab" and sent "xy" the result is "xy", whatever was stored. The applied histories
    // stay as they were on this path.
    if (base && !sent.starts_with(*base)) return {sent, true};
    const auto same = [&](const Json& e) {
        return e.is_object() && e.value("sender", "") == sender && e.value("origin", "") == origin;
    };
    // Counts the leading characters of `sent` that are already in the stored history. With base
    // "ab" and sent "abcd" it starts at 2 and "cd" is appended; if the same device then resends
    // "abcde" from that base, the applied "abcd" raises it to 4 and only "e" is added.
    std::size_t taken = base ? base->size() : 0;
    bool covered = false;
    for (const auto& e : applied) {
        if (!same(e)) continue;
        const std::string before = e.value("sent", "");
        // An applied "abcd" covers a late "abc": nothing in it is new. Otherwise an applied
        // history counts only when the sent one continues it.
        if (before.starts_with(sent)) covered = true;
        else if (sent.starts_with(before)) taken = std::max(taken, before.size());
    }
    if (covered) return {stored};
    // Entries of this sender and origin that the new history continues are dropped, as the new
    // entry says everything they did. Entries of other senders or origins are kept.
    Json kept = Json::array();
    for (auto& e : applied)
        if (!same(e) || !sent.starts_with(e.value("sent", ""))) kept.push_back(std::move(e));
    kept.push_back(Json{{"sender", sender}, {"origin", origin}, {"sent", sent}});
    // New entries go to the end, so cutting from the front removes the oldest; with 33 entries the
    // first one goes.
    if (kept.size() > kMaxAppliedHistories) kept.erase(kept.begin(), kept.end() - kMaxAppliedHistories);
    applied = std::move(kept);
    // `taken` cannot exceed the length of `sent`, because the base and the counted entries are
    // prefixes of it, so substr stays in range.
    return {stored + sent.substr(taken)};
}

// Who sent a change: the device (its "X-Device-ID", when it sends one) and the change's
// client id. Two devices of one account send a term under one client id; their histories
// from one base are each other's news, a device's own resent history is not.
std::string senderOf(const Request& req, const std::string& clientId) {
    std::string device = req.get_header_value("X-Device-ID");
    // An overlong header is ignored, and the change then counts as sent by a device that gave no
    // id.
    if (device.size() > 200) device.clear();
    return device + '\x1f' + clientId;
}

// Gives an invalid time when the member is missing, no text or unreadable, so callers check
// isValid() before they compare.
QDateTime storedTime(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return {};
    return QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
}

// Members after a change: (stored - (base - current)) | (current - base).
std::vector<std::string> mergedMembers(const std::vector<std::string>& stored, const std::set<std::string>& base,
                                       const std::set<std::string>& current) {
    // With stored a, b, c, base a, b and current b, d, the device removed a and added d, while c
    // came from elsewhere. The result is b, c, d. The set also sorts the members and drops
    // duplicates.
    std::set<std::string> out;
    for (const auto& m : stored)
        if (!base.contains(m) || current.contains(m)) out.insert(m);
    for (const auto& m : current)
        if (!base.contains(m)) out.insert(m);
    return {out.begin(), out.end()};
}

// Duplicates collapse silently, but one empty, overlong or non-text member rejects the whole item.
std::set<std::string> textSet(const Json& array, const char* what) {
    if (!array.is_array()) rejectItem(std::string("\"") + what + "\" must be a list of texts");
    if (array.size() > kMaxMembers) rejectItem("Too many members");
    std::set<std::string> out;
    for (const auto& m : array) {
        if (!m.is_string() || m.get<std::string>().empty() || m.get<std::string>().size() > 200)
            rejectItem(std::string("\"") + what + "\" must be a list of texts");
        out.insert(m.get<std::string>());
    }
    return out;
}

// Settings are keyed by "name" and get their record as "setting"; for the other kinds it is put
// under "record", which the wrap functions then rename to the kind.
Json verdict(const char* key, const std::string& clientId, const char* status, std::optional<Json> record = {},
             const std::string& reason = {}) {
    Json out{{key, clientId}, {"status", status}};
    if (!reason.empty()) out["reason"] = reason;
    if (record) out[std::string(key) == "name" ? "setting" : "record"] = *record;
    return out;
}

// ---- The handlers -------------------------------------------------------------------------

class UserDataSync {
public:
    using PictureOf = std::function<std::optional<Json>(const Request&, const std::string&, const std::string&)>;

    // Constructing the store creates or extends the tables, so this has to happen before a request
    // is served.
    UserDataSync(Db& db, PictureOf pictureOf, UserDataSyncLimits limits)
        : store_(db), pictureOf_(std::move(pictureOf)), limits_(limits) {}

    // Answers one page of the feed. The caller asks again with "next_since" as its new "since" for
    // as long as "has_more" is true.
    Json page(const std::string& uid, const Request& req) {
        std::int64_t since = 0;
        int limit = limits_.maxPage;
        if (req.has_param("since")) since = decimalParam(req.get_param_value("since"), "since", 0, INT64_MAX);
        if (req.has_param("limit"))
            limit = static_cast<int>(decimalParam(req.get_param_value("limit"), "limit", 1, limits_.maxPage));
        // One row more than the page holds is fetched to learn whether another page follows. With
        // a limit of 100 and 101 rows found, the last is dropped and "next_since" is the change id
        // of the 100th.
        auto items = store_.feed(uid, since, limit + 1);
        const bool more = static_cast<int>(items.size()) > limit;
        if (more) items.pop_back();
        Json terms = Json::array(), lists = Json::array(), lessons = Json::array(), settings = Json::array();
        std::set<std::int64_t> courseIds;
        // Starts at the caller's position, so an empty page gives back the same number instead of
        // starting over at 0.
        std::int64_t next = since;
        for (const auto& [kind, row] : items) {
            next = row.changeId;
            if (kind == "settings") {
                settings.push_back(shownSetting(row));
                continue;
            }
            // Only courses that this page refers to are described; settings skip this step because
            // they have no course.
            courseIds.insert(row.courseId);
            (kind == "terms" ? terms : kind == "lists" ? lists : lessons).push_back(shown(row));
        }
        Json courses = Json::array();
        for (const auto id : courseIds)
            if (auto c = store_.courseOf(uid, id)) courses.push_back(*c);
        return Json{{"enabled", true},  {"terms", terms},   {"lists", lists},    {"lessons", lessons},
                    {"settings", settings}, {"courses", courses}, {"next_since", next}, {"has_more", more}};
    }

    Json terms(const std::string& uid, const Request& req, const Json& batch) {
        return eachItem(batch, "client_id", [&](const Json& item) { return term(uid, req, item); });
    }
    Json lists(const std::string& uid, const Json& batch) {
        return eachItem(batch, "client_id", [&](const Json& item) { return list(uid, item); });
    }
    Json lessons(const std::string& uid, const Json& batch) {
        return eachItem(batch, "client_id", [&](const Json& item) { return lesson(uid, item); });
    }
    Json settings(const std::string& uid, const Json& batch) {
        return eachItem(batch, "name", [&](const Json& item) { return setting(uid, item); });
    }

    static std::int64_t decimalParam(const std::string& text, const char* name, std::int64_t low, std::int64_t high) {
        // At most 18 digits are accepted so that stoll cannot overflow. A sign, a space or an
        // empty text is refused as well, as only the digits 0 to 9 pass.
        const bool digits = !text.empty() && text.size() <= 18 &&
                            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        const std::int64_t v = digits ? std::stoll(text) : -1;
        if (!digits || v < low || v > high)
            badSyncRequest(std::string("\"") + name + "\" must be an integer from " + std::to_string(low) + " to " +
                           std::to_string(high));
        return v;
    }

private:
    template <class F>
    Json eachItem(const Json& batch, const char* key, F apply) {
        Json results = Json::array();
        // Items run in the order sent and see what earlier ones wrote, so a batch may add a record
        // and then change it. An exception other than ItemRejected leaves before commit().
        Transaction txn(store_.db());
        for (const auto& item : batch) {
            try {
                results.push_back(apply(item));
            } catch (const ItemRejected& r) {
                std::string id;
                // The verdict repeats the item's key when it has one as text, so the sender can
                // match it; otherwise the key is empty and only the position in the results tells
                // which item was meant.
                if (item.is_object() && item.contains(key) && item[key].is_string()) id = item[key].get<std::string>();
                results.push_back(Json{{key, id}, {"status", "rejected"}, {"reason", r.reason}});
            }
        }
        txn.commit();
        return Json{{"enabled", true}, {"results", results}};
    }

    // The row an item names: by "id" when given (unknown: none), else by its client id.
    std::optional<Row> target(const Table& t, const std::string& uid, const Json& item, const std::string& clientId,
                              bool& unknownId) {
        // The flag separates an id that matches nothing, which callers answer with "not_found",
        // from an unknown client id, which means a new record.
        unknownId = false;
        if (const auto id = integerOf(item, "id")) {
            auto row = store_.byId(t, uid, *id);
            unknownId = !row;
            return row;
        }
        return store_.byClientId(t, uid, clientId);
    }

    // An item without a course keeps the stored row's course, even if that course has since been
    // deleted. A course that is named must be live, also when it is the one already stored.
    std::int64_t courseOf(const std::string& uid, const Json& item, const std::optional<Row>& row) {
        const auto course = integerOf(item, "learning_course_id");
        if (!course) {
            if (row) return row->courseId;
            rejectItem("\"learning_course_id\" is required");
        }
        if (!store_.liveCourse(uid, *course)) rejectItem("Unknown learning course");
        return *course;
    }

    // Settles the simple cases first: unknown id, deleted term, resent change and deletion. What
    // remains is a new or changed term, whose wording and progress are merged separately. The
    // edits are made on a copy of the row, so a rejection before the write leaves the stored term
    // untouched.
    Json term(const std::string& uid, const Request& req, const Json& item) {
        const std::string clientId = clientIdOf(item);
        bool unknownId = false;
        auto row = target(kTerms, uid, item, clientId, unknownId);
        if (unknownId) return verdict("client_id", clientId, "not_found");
        // A deletion is final: later changes are not applied, and the sender learns of the
        // deletion from the answer.
        if (row && row->deletedAt) return wrapTerm(verdict("client_id", clientId, "deleted", shown(*row)));
        // The last change applied is kept with its sender: the same change sent again by that
        // device is not applied again (one kept before the sender was is the change alone).
        const std::string sender = senderOf(req, clientId);
        const std::string change = sender + '\n' + item.dump();
        // Answers from the stored row without writing, so a resend creates no new change id and
        // other devices do not download the term again.
        if (row && (row->lastChange == change || row->lastChange == item.dump()))
            return wrapTerm(verdict("client_id", clientId, "applied", shown(*row)));
        if (item.contains("deleted_at")) {
            if (!row) return verdict("client_id", clientId, "not_found");
            timeOf(item, "deleted_at");
            row->deletedAt = item["deleted_at"].get<std::string>();
            row->lastChange = change;
            // The record itself stays; the write gives the row a new change id, which carries the
            // deletion into the feed.
            return wrapTerm(verdict("client_id", clientId, "applied", shown(store_.write(kTerms, uid, *row))));
        }
        const std::int64_t course = courseOf(uid, item, row);
        const auto contentIt = item.find("content");
        const Json* content = contentIt != item.end() && !contentIt->is_null() ? &*contentIt : nullptr;
        if (content && !content->is_object()) rejectItem("\"content\" must be an object");
        // The code below relies on this check: with no row there is content, and therefore also a
        // checked text, to look for a twin with.
        if (!row && !content) rejectItem("\"content\" is required for a new term");
        std::optional<std::string> text;
        if (content) {
            text = textOf(*content, "text", kMaxShortText);
            if (!text || trimmed(*text).empty()) rejectItem("\"text\" must not be empty");
        }
        const auto progressIt = item.find("progress");
        const Json* progress = progressIt != item.end() && !progressIt->is_null() ? &*progressIt : nullptr;
        if (progress && !progress->is_object()) rejectItem("\"progress\" must be an object");

        // A new term whose wording a live term of the course already has (the same word added
        // on two devices) is a change of that term with no base: its answers follow the stored
        // ones and its wording is an edit made at its time. The answer is the merged term,
        // under the stored term's client id.
        bool twin = false;
        if (!row) {
            const std::string translation = textOf(*content, "translation", kMaxShortText).value_or("");
            // Built with the same members as a stored record, so matchKeyOf gives the key that
            // write() would have stored for it.
            const Json wording{{"text", *text}, {"translation", translation}};
            if (auto other = store_.liveTermMatching(uid, course, matchKeyOf(wording))) {
                row = std::move(other);
                twin = true;
            }
        }
        // `row` stays in place to tell a new term from a stored one further down. With a twin,
        // `next` carries the twin's id and client id, so the write updates that row.
        Row next = row.value_or(freshRow(clientId));
        next.courseId = course;
        Json& r = next.record;
        if (!r.is_object()) r = Json::object();
        // Source, time of adding and the empty history are set only once, when the term is new;
        // later changes leave the first two alone.
        if (!row) {
            r["source"] = textOf(item, "source", 100).value_or("unknown");
            r["added_at"] = textOf(item, "added_at", 64).value_or(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString());
            r["repetitions"] = "";
        }
        // The later wording wins: an edit made earlier on another device that arrives late
        // leaves the stored wording, which the answer then brings back to that device.
        const auto contentAt = content ? timeOf(*content, "changed_at") : std::nullopt;
        const QDateTime storedAt = QDateTime::fromString(
            QString::fromStdString(r.is_object() && r.contains("content_changed_at") && r["content_changed_at"].is_string()
                                       ? r["content_changed_at"].get<std::string>()
                                       : std::string()),
            Qt::ISODateWithMs);
        // Dropping the pointer skips the wording but not the progress, which is still merged
        // below. Equal times let the incoming wording win, and so does an edit that carries no
        // time.
        if (content && contentAt && storedAt.isValid() && *contentAt < storedAt) content = nullptr;
        if (content && contentAt)
            r["content_changed_at"] = contentAt->toUTC().toString(Qt::ISODateWithMs).toStdString();
        if (content) {
            r["text"] = *text;
            r["translation"] = textOf(*content, "translation", kMaxShortText).value_or("");
            r["definition"] = textOf(*content, "definition", kMaxLongText).value_or("");
            r["example"] = textOf(*content, "example", kMaxLongText).value_or("");
            r["lexical_category"] = textOf(*content, "lexical_category", 100).value_or("");
            // Erased first, so an edit without a picture id, or with one that finds no picture,
            // removes the earlier picture.
            r.erase("picture");
            if (const auto pid = textOf(*content, "picture_id", 100))
                if (auto picture = pictureOf_(req, uid, *pid)) r["picture"] = *picture;
            // These ids lie on the item, not in "content", but change together with the wording:
            // one that is not sent is removed, because it belonged to the old wording.
            for (const char* key : {"lexeme_id", "sense_id", "sense_example_id"}) {
                r.erase(key);
                if (const auto v = integerOf(item, key)) r[key] = *v;
            }
        }
        Json applied = Json::array();
        bool appliedChanged = false;
        if (progress) {
            const auto sent = textOf(*progress, "repetitions", kMaxHistory).value_or("");
            // A twin was added without knowledge of the stored term, so a base it sends says
            // nothing about the stored history and is ignored.
            const auto base = twin ? std::nullopt : textOf(*progress, "base_repetitions", kMaxHistory);
            const auto sentAt = timeOf(*progress, "last_repetition_at");
            // Called for the check alone; the text itself is copied below.
            timeOf(*progress, "next_repetition_at");
            if (row) applied = store_.appliedHistories(row->id);
            // mergedHistory edits the list in place, so a copy is needed to see whether the column
            // has to be written.
            const Json before = applied;
            const MergedHistory merged =
                mergedHistory(r.value("repetitions", ""), applied, sender,
                              historyOrigin(base, integerOf(item, "id").has_value()), base, sent);
            appliedChanged = applied != before;
            r["repetitions"] = merged.history;
            // The times of the latest answer stay: answers of another device that arrive
            // later but were given earlier do not move them back.
            const QDateTime lastAt = storedTime(r, "last_repetition_at");
            // If the stored answer is from 12:00 and the sent one from 11:00, the answers are
            // still appended but both times stay. A replaced history takes the sent times in
            // either case.
            if (merged.replaced || !sentAt || !lastAt.isValid() || *sentAt >= lastAt)
                for (const char* key : {"last_repetition_at", "next_repetition_at"}) copyIfPresent(r, *progress, key);
        }
        next.lastChange = change;
        // The applied histories are saved after the row, since a new term has no id until it is
        // inserted. Both fall into the batch's transaction.
        const Row written = store_.write(kTerms, uid, next);
        if (appliedChanged) store_.setAppliedHistories(written.id, applied);
        return wrapTerm(verdict("client_id", clientId, "applied", shown(written)));
    }

    static Json wrapTerm(Json v) { return renamed(std::move(v), "term"); }
    static Json wrapList(Json v) { return renamed(std::move(v), "list"); }
    static Json wrapLesson(Json v) { return renamed(std::move(v), "lesson"); }
    // A verdict without a record, such as "not_found", passes through unchanged.
    static Json renamed(Json v, const char* key) {
        if (v.contains("record")) {
            v[key] = v["record"];
            v.erase("record");
        }
        return v;
    }

    // Follows the same order of checks as term(), but a resend is recognised by the item's text
    // alone, whichever device sent it. The members are merged as a set; the title and the source
    // take the newest value sent.
    Json list(const std::string& uid, const Json& item) {
        const std::string clientId = clientIdOf(item);
        bool unknownId = false;
        auto row = target(kLists, uid, item, clientId, unknownId);
        if (unknownId) return verdict("client_id", clientId, "not_found");
        if (row && row->deletedAt) return wrapList(verdict("client_id", clientId, "deleted", shown(*row)));
        const std::string change = item.dump();
        if (row && row->lastChange == change) return wrapList(verdict("client_id", clientId, "applied", shown(*row)));
        if (item.contains("deleted_at")) {
            if (!row) return verdict("client_id", clientId, "not_found");
            timeOf(item, "deleted_at");
            row->deletedAt = item["deleted_at"].get<std::string>();
            row->lastChange = change;
            return wrapList(verdict("client_id", clientId, "applied", shown(store_.write(kLists, uid, *row))));
        }
        const std::int64_t course = courseOf(uid, item, row);
        const auto title = textOf(item, "title", 200);
        if (title && trimmed(*title).empty()) rejectItem("\"title\" must not be empty");
        // A stored list may leave out title or members to keep them; a new one has nothing to fall
        // back on and needs both.
        if (!row && !title) rejectItem("\"title\" is required for a new list");
        const auto membersIt = item.find("members");
        const bool hasMembers = membersIt != item.end() && !membersIt->is_null();
        if (hasMembers && (!membersIt->is_object() || !membersIt->contains("current")))
            rejectItem("\"members\" must be an object with \"current\"");
        if (!row && !hasMembers) rejectItem("\"members\" is required for a new list");

        Row next = row.value_or(freshRow(clientId));
        next.courseId = course;
        Json& r = next.record;
        // A new record starts with an empty member list, so the member is there even before the
        // sent ones are set.
        if (!r.is_object()) r = Json{{"members", Json::array()}};
        if (title) r["title"] = *title;
        if (const auto source = textOf(item, "source", 100)) r["source"] = *source;
        if (const auto sourceId = textOf(item, "source_id", 200)) r["source_id"] = *sourceId;
        if (!row) r["added_at"] = textOf(item, "added_at", 64).value_or(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString());
        if (hasMembers) {
            const auto current = textSet((*membersIt)["current"], "current");
            const auto baseIt = membersIt->find("base");
            // With a base, additions and removals are worked out against it and applied to the
            // stored members. Without one, or for a new list, the sent members simply become the
            // list.
            if (row && baseIt != membersIt->end() && !baseIt->is_null()) {
                const auto base = textSet(*baseIt, "base");
                r["members"] = mergedMembers(r["members"].get<std::vector<std::string>>(), base, current);
            } else {
                r["members"] = std::vector<std::string>(current.begin(), current.end());
            }
        }
        next.lastChange = change;
        return wrapList(verdict("client_id", clientId, "applied", shown(store_.write(kLists, uid, next))));
    }

    // Lessons are not merged: a change replaces the stored record as a whole, so the last one to
    // arrive wins. An exact resend is answered without a write.
    Json lesson(const std::string& uid, const Json& item) {
        const std::string clientId = clientIdOf(item);
        bool unknownId = false;
        auto row = target(kLessons, uid, item, clientId, unknownId);
        if (unknownId) return verdict("client_id", clientId, "not_found");
        const std::string change = item.dump();
        if (row && row->lastChange == change) return wrapLesson(verdict("client_id", clientId, "applied", shown(*row)));
        const std::int64_t course = courseOf(uid, item, row);
        if (!timeOf(item, "started_at") || !timeOf(item, "last_activity_at"))
            rejectItem("\"started_at\" and \"last_activity_at\" are required");
        // The completion time is optional, as a lesson may still be running, but a malformed one
        // rejects the item.
        timeOf(item, "completed_at");
        const auto answers = item.find("answers");
        if (answers == item.end() || !answers->is_array()) rejectItem("\"answers\" must be a list");
        if (answers->size() > 5000) rejectItem("Too many answers");
        for (const auto& a : *answers)
            if (!a.is_object()) rejectItem("An answer must be an object");
        textOf(item, "status", 100);
        Json record = Json::object();
        // Only these members are taken over. The record starts empty, so one that is missing or
        // null in this change disappears from the stored lesson.
        for (const char* key : {"started_at", "last_activity_at", "completed_at", "time_zone_offset_minutes",
                                "planned_words", "words_at_start", "status", "answers"})
            copyIfPresent(record, item, key);
        Row next = row.value_or(freshRow(clientId));
        next.courseId = course;
        next.record = std::move(record);
        next.lastChange = change;
        return wrapLesson(verdict("client_id", clientId, "applied", shown(store_.write(kLessons, uid, next))));
    }

    // Checks the item, then either merges it key by key or compares the times and keeps the later
    // value whole. The setting's name serves as the client id, so a user has one row per setting.
    Json setting(const std::string& uid, const Json& item) {
        if (!item.is_object()) rejectItem("An item must be an object");
        const auto name = textOf(item, "name", 100);
        if (!name || !kSettingNames.contains(*name)) rejectItem("Unknown setting");
        const auto changedAt = timeOf(item, "changed_at");
        if (!changedAt) rejectItem("\"changed_at\" is required");
        if (!item.contains("value")) rejectItem("\"value\" is required");
        // Measured on the value's JSON text, so the limit is 65536 bytes including quotes and
        // punctuation.
        if (item["value"].dump().size() > 64 * 1024) rejectItem("\"value\" is too large");
        auto row = store_.byClientId(kSettings, uid, *name);
        const Json& value = item["value"];
        const auto keys = item.find("changed_keys");
        const auto base = item.find("base");
        // A setting from the keyed group still goes the whole way when its value is no object or
        // the item says nothing about which keys changed.
        const bool byKey = kKeyedSettings.contains(*name) && value.is_object() &&
                           ((keys != item.end() && keys->is_object()) || (base != item.end() && base->is_object()));
        if (byKey) return settingByKey(uid, *name, item, *changedAt, row);
        if (row) {
            // A tie keeps the stored value, so sending the same change twice writes once.
            const QDateTime stored = storedTime(row->record, "changed_at");
            // The later change wins; an older one answers the stored setting.
            if (stored.isValid() && stored >= *changedAt)
                return verdict("name", *name, "applied", shownSetting(*row));
        }
        // Kept whole: every key of it changed at "changed_at".
        Row next = row.value_or(freshRow(*name));
        // Written without "key_changed_at", which tells a later settingByKey to date the value's
        // keys by "changed_at".
        next.record = Json{{"name", *name}, {"value", value}, {"changed_at", item["changed_at"]}};
        next.lastChange = item.dump();
        return verdict("name", *name, "applied", shownSetting(store_.write(kSettings, uid, next)));
    }

    // Hides the free function of the same name inside this class and works the same way: a missing
    // or unreadable time comes back invalid.
    static QDateTime storedTime(const Json& object, const std::string& key) {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_string()) return {};
        return QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
    }
    // Stores times in UTC with milliseconds, whatever offset the device sent.
    static std::string timeText(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs).toStdString(); }

    // A change that names the keys it changed ("changed_keys", else the keys that differ
    // from "base", at "changed_at"): each key is taken when it changed later than the stored
    // key; the rest of the stored value stays. A stored value kept whole counts every key as
    // changed at its "changed_at"; a key the stored times do not name never changed.
    Json settingByKey(const std::string& uid, const std::string& name, const Json& item, const QDateTime& changedAt,
                      const std::optional<Row>& row) {
        const Json& value = item["value"];
        // The keys this change touched, each with its time; a key missing here cannot overwrite a
        // stored one.
        std::map<std::string, QDateTime> sent;
        if (const auto keys = item.find("changed_keys"); keys != item.end() && keys->is_object()) {
            if (keys->size() > 200) rejectItem("Too many changed keys");
            for (auto it = keys->begin(); it != keys->end(); ++it) {
                const auto t = timeOf(*keys, it.key().c_str());
                if (!t) rejectItem("\"changed_keys\" must hold a time per key");
                sent[it.key()] = *t;
            }
        } else {
            // The caller has checked that "base" is an object whenever "changed_keys" is not, so
            // it can be read directly here.
            const Json& base = item["base"];
            std::set<std::string> names;
            for (const Json* side : {&base, &value})
                for (auto it = side->begin(); it != side->end(); ++it) names.insert(it.key());
            // With base {a: 1, b: 2} and value {a: 1, c: 3}, b was removed and c added, so both
            // count as changed at `changedAt` and a does not.
            for (const auto& k : names)
                if (!base.contains(k) || !value.contains(k) || base[k] != value[k]) sent[k] = changedAt;
        }
        const Json stored = row ? row->record : Json::object();
        const Json storedValue = stored.value("value", Json());
        const QDateTime storedAt = storedTime(stored, "changed_at");
        // When each stored key last changed. It comes from the kept key times, else from the time
        // of a value kept whole, and is empty when neither exists, in which case the sent keys
        // win.
        std::map<std::string, QDateTime> times;
        if (const auto kept = stored.find("key_changed_at"); kept != stored.end() && kept->is_object()) {
            for (auto it = kept->begin(); it != kept->end(); ++it)
                if (const QDateTime t = storedTime(*kept, it.key()); t.isValid()) times[it.key()] = t;
        } else if (storedValue.is_object() && storedAt.isValid()) {
            for (auto it = storedValue.begin(); it != storedValue.end(); ++it) times[it.key()] = storedAt;
        }
        // Merging starts from the stored value; if that is missing or no object there is nothing
        // to merge with, and the sent value is the start.
        Json merged = storedValue.is_object() ? storedValue : value;
        // True from the start when the row must be written even if no sent key wins: it is new,
        // its value is no object, or it still lacks times per key.
        bool changed = !row || !storedValue.is_object() || !stored.contains("key_changed_at");
        QDateTime latest = storedAt;
        // If the stored key a changed at 10:00 and b at 10:00, a change of a at 9:00 is skipped
        // and one of b at 11:00 is taken.
        for (const auto& [k, t] : sent) {
            const auto storedKey = times.find(k);
            if (storedKey != times.end() && storedKey->second >= t) continue;  // not later: the stored key stays
            // A key named as changed but absent from the sent value was removed on the device, so
            // it is removed here too.
            if (value.contains(k)) merged[k] = value[k];
            else merged.erase(k);
            times[k] = t;
            changed = true;
        }
        for (auto it = value.begin(); it != value.end(); ++it)
            if (!merged.contains(it.key())) {
                merged[it.key()] = it.value();  // a key the stored value lacks
                changed = true;
            }
        // Reached only with a stored row, because `changed` starts as true without one. Nothing is
        // written, so the feed does not repeat the setting.
        if (!changed) return verdict("name", name, "applied", shownSetting(*row));
        // The setting's own time becomes the latest of its old time and the key times, so a later
        // change kept whole is compared with the newest edit in it.
        for (const auto& [k, t] : times)
            if (!latest.isValid() || t > latest) latest = t;
        if (!latest.isValid()) latest = changedAt;
        Json keyTimes = Json::object();
        for (const auto& [k, t] : times) keyTimes[k] = timeText(t);
        Row next = row.value_or(freshRow(name));
        next.record = Json{{"name", name}, {"value", merged}, {"changed_at", timeText(latest)}, {"key_changed_at", keyTimes}};
        next.lastChange = item.dump();
        return verdict("name", name, "applied", shownSetting(store_.write(kSettings, uid, next)));
    }

    SyncStore store_;
    PictureOf pictureOf_;
    UserDataSyncLimits limits_;
};

// Returns a reference into `body`, so the caller must keep the body alive while the batch is
// applied. A batch over the limit is refused as a whole before its first item.
const Json& batchOf(const Json& body, const char* key, std::size_t max) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_array()) badSyncRequest(std::string("\"") + key + "\" must be a list");
    if (it->size() > max)
        refuseRequest(413, "payload_too_large",
                      std::string("At most ") + std::to_string(max) + " items fit in one request");
    return *it;
}

// Parses without exceptions, so broken JSON becomes the same 400 answer as a body that is no
// object.
Json objectBody(const Request& req) {
    Json j = Json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) badSyncRequest("The body must be a JSON object");
    return j;
}

}  // namespace

void addUserDataSyncRoutes(
    httplib::Server& http, Db& db, const RouteGuard& wrap,
    const std::function<std::string(const httplib::Request&)>& userOf,
    const std::function<std::optional<nlohmann::json>(const httplib::Request&, const std::string&,
                                                      const std::string&)>& pictureOf,
    UserDataSyncLimits limits) {
    // One instance is shared by the handlers, which hold it through copies of the pointer for as
    // long as the server keeps them. Creating it here also prepares the tables before the routes
    // are registered.
    auto sync = std::make_shared<UserDataSync>(db, pictureOf, limits);
    // The user first (a missing token is 401 whatever the body), then the refusals of this
    // family as error bodies.
    auto handler = [userOf](std::function<Json(const std::string&, const Request&)> body) {
        return [userOf, body = std::move(body)](const Request& req, Response& res) {
            // Stands outside the try block, so a refusal from userOf passes on to the guard given
            // as `wrap`.
            const std::string uid = userOf(req);
            try {
                sendJson(res, 200, body(uid, req));
            } catch (const SyncRefusal& r) {
                sendJson(res, r.status, Json{{"error", r.error}, {"message", r.message}, {"details", nullptr}});
            }
        };
    };
    const std::string terms = kUserData + "/terms/changes";
    // Despite its path, this page carries lists, lessons and settings as well; only the sending
    // side has a route for each kind.
    http.Get(terms, wrap(handler([sync](const std::string& uid, const Request& req) { return sync->page(uid, req); })));
    http.Post(terms, wrap(handler([sync, limits](const std::string& uid, const Request& req) {
                  // Kept in a named variable because batchOf hands out a reference into it.
                  const Json body = objectBody(req);
                  return sync->terms(uid, req, batchOf(body, "changes", limits.maxTerms));
              })));
    http.Post(kUserData + "/term-lists/changes", wrap(handler([sync, limits](const std::string& uid, const Request& req) {
                  const Json body = objectBody(req);
                  return sync->lists(uid, batchOf(body, "lists", limits.maxLists));
              })));
    http.Post(kUserData + "/lessons/changes", wrap(handler([sync, limits](const std::string& uid, const Request& req) {
                  const Json body = objectBody(req);
                  return sync->lessons(uid, batchOf(body, "lessons", limits.maxLessons));
              })));
    http.Post(kUserData + "/settings/changes", wrap(handler([sync, limits](const std::string& uid, const Request& req) {
                  const Json body = objectBody(req);
                  return sync->settings(uid, batchOf(body, "settings", limits.maxSettings));
              })));
}

}  // namespace devbackend

namespace devbackend {

void removeUserDataSyncRows(Db& db, const std::string& uid) {
    // Every table of this family is named "sync_..." and keeps its rows by uid; the names are
    // read from the schema, so a table added later goes too.
    std::vector<std::string> tables;
    // An underscore matches any single character in LIKE, so it is escaped to require the real
    // "sync_" prefix.
    auto s = db.prepare("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'sync\\_%' ESCAPE '\\'");
    while (s.step()) tables.push_back(s.text(0));
    for (const auto& table : tables) {
        bool hasUid = false;
        // The name found in the schema is placed in the query, and tables without a uid column are
        // skipped, as the delete below would fail on them.
        auto columns = db.prepare(("SELECT 1 FROM pragma_table_info('" + table + "') WHERE name='uid'").c_str());
        hasUid = columns.step();
        // This empties the user's part of sync_change_ids too. The sequence does not step back,
        // because SQLite keeps the AUTOINCREMENT counter apart from the rows.
        if (hasUid) db.prepare(("DELETE FROM \"" + table + "\" WHERE uid=?").c_str()).with(uid).run();
    }
}

}  // namespace devbackend
