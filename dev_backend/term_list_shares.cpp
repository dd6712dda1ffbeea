/*
 * Serves the HTTP routes through which a user lists, sets and removes the shares of word lists,
 * and one route that changes the test switches. A request passes the route guard, then the user
 * lookup, then its own body; a body refuses by throwing, and the common handler turns that into a
 * JSON error. ShareStore does the database work, joining share rows with the synced lists and
 * terms. The store and the switches are shared by the handlers, and the Db must outlive them.
 */
#include "term_list_shares.h"

#include "term_pictures.h"

#include "db.h"
#include "json_answer.h"

#include <QString>

#include <httplib.h>

#include <memory>
#include <mutex>
#include <random>
#include <set>

namespace devbackend {

namespace {

using Json = nlohmann::json;
using httplib::Request;
using httplib::Response;

const std::string kShares = "/api/v1/public/user-data/term-list-shares";
const std::string kAlphabet = "23456789abcdefghjkmnpqrstuvwxyz";
// The name and description limits count code points, and the refusal messages repeat both numbers
// as text, so a change here needs the same change there.
constexpr std::size_t kMaxPublicName = 25;
constexpr std::size_t kMaxDescription = 200;
constexpr std::size_t kCoverWords = 4;

// Not derived from std::exception, so a catch of that type does not see it; the handler wrapper in
// addTermListShareRoutes catches it by its own type.
struct ShareRefusal {
    int status;
    std::string error;
    std::string message;
    Json details;
};
// Call it only from a body run by the handler wrapper. Without details, the answer carries
// "details": null.
[[noreturn]] void refuseShare(int status, std::string error, std::string message, Json details = nullptr) {
    throw ShareRefusal{status, std::move(error), std::move(message), std::move(details)};
}

// UTF-8 bytes would count "é" as 2 and UTF-16 units would count many emoji as 2; as UCS-4 each is
// 1. A letter followed by a combining accent still counts as 2.
std::size_t codePoints(const std::string& text) { return static_cast<std::size_t>(QString::fromStdString(text).toUcs4().size()); }

// Held in memory, so a restart returns to enabled with no refusal. The mutex guards both values,
// since requests can run on several threads.
struct Switches {
    std::mutex mutex;
    bool enabled = true;
    std::optional<std::string> refusePublic;
};

class ShareStore {
public:
    explicit ShareStore(Db& db) : db_(db) {
        // The primary key allows one share for each user and list. An existing table is left as it
        // is, so a column added here does not reach a database that already has the table.
        db_.exec(
            "CREATE TABLE IF NOT EXISTS term_list_shares (uid TEXT NOT NULL, list_client_id TEXT NOT NULL, "
            "code TEXT NOT NULL UNIQUE, visibility TEXT NOT NULL, public_name TEXT, description TEXT NOT NULL DEFAULT '', "
            "opened_count INTEGER NOT NULL DEFAULT 0, hidden INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(uid, list_client_id))");
    }

    // The list's record when the user synced it and did not delete it.
    std::optional<Json> liveList(const std::string& uid, const std::string& clientId) {
        auto s = db_.prepare("SELECT record FROM sync_lists WHERE uid=? AND client_id=? AND deleted_at IS NULL")
                     .with(uid, clientId);
        if (!s.step()) return std::nullopt;
        // A filled optional says that the list exists, not that its record is readable: broken
        // JSON comes back as a discarded value, so callers must test is_object() before using
        // fields.
        return Json::parse(s.text(0), nullptr, false);
    }

    std::optional<std::string> codeOf(const std::string& uid, const std::string& clientId) {
        auto s = db_.prepare("SELECT code FROM term_list_shares WHERE uid=? AND list_client_id=?").with(uid, clientId);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    }

    // Draws 8 characters until the code is unused. With 31 characters there are 31^8, about 850
    // billion codes, so a second round is rare. The distribution includes its upper bound, hence
    // size() - 1.
    std::string freshCode() {
        for (;;) {
            std::string code;
            std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
            for (int i = 0; i < 8; ++i) code += kAlphabet[pick(random_)];
            if (!db_.prepare("SELECT 1 FROM term_list_shares WHERE code=?").with(code).step()) return code;
        }
    }

    // An update keeps the code and the opened count. It writes the public name as given, even when
    // absent, but the description only when one came: a request with just a visibility keeps the
    // old description and not the old public name.
    void put(const std::string& uid, const std::string& clientId, const std::string& visibility,
             const std::optional<std::string>& publicName, const std::optional<std::string>& description) {
        if (const auto code = codeOf(uid, clientId)) {
            db_.prepare("UPDATE term_list_shares SET visibility=?, public_name=? WHERE uid=? AND list_client_id=?")
                .with(visibility, publicName, uid, clientId)
                .run();
            if (description)
                db_.prepare("UPDATE term_list_shares SET description=? WHERE uid=? AND list_client_id=?")
                    .with(*description, uid, clientId)
                    .run();
            return;
        }
        // The description column is NOT NULL, so a missing one is stored as an empty text.
        db_.prepare("INSERT INTO term_list_shares(uid, list_client_id, code, visibility, public_name, description) "
                    "VALUES (?,?,?,?,?,?)")
            .with(uid, clientId, freshCode(), visibility, publicName, description.value_or(std::string()))
            .run();
    }

    bool remove(const std::string& uid, const std::string& clientId) {
        return db_.prepare("DELETE FROM term_list_shares WHERE uid=? AND list_client_id=?").with(uid, clientId).run() > 0;
    }

    // Gives nothing when the list is deleted or has no share. A share row can outlast its list,
    // and it is this check that keeps such a row out of the answers.
    std::optional<Json> shown(const std::string& uid, const std::string& clientId, const httplib::Request& req) {
        const auto list = liveList(uid, clientId);
        if (!list) return std::nullopt;
        auto s = db_.prepare("SELECT code, visibility, description, opened_count, hidden FROM term_list_shares "
                             "WHERE uid=? AND list_client_id=?")
                     .with(uid, clientId);
        if (!s.step()) return std::nullopt;
        Json members = list->is_object() ? list->value("members", Json::array()) : Json::array();
        Json words = Json::array();
        Json pictures = Json::array();
        for (const auto& member : members) {
            // Words and pictures fill up separately, so the scan goes on until both have 4. If
            // only the fifth and sixth terms have pictures, the cover words are terms 1 to 4 and
            // the pictures come from 5 and 6. A member that is not a string ends the scan.
            if ((words.size() >= kCoverWords && pictures.size() >= kCoverWords) || !member.is_string()) break;
            auto t = db_.prepare("SELECT record FROM sync_terms WHERE uid=? AND client_id=? AND deleted_at IS NULL")
                         .with(uid, member.get<std::string>());
            // Deleted or unknown terms give no cover entry, though word_count below still counts
            // them as members.
            if (!t.step()) continue;
            const Json term = Json::parse(t.text(0), nullptr, false);
            // The null default makes a missing "text" fail the string test instead of throwing.
            if (words.size() < kCoverWords && term.is_object() && term.value("text", Json()).is_string())
                words.push_back(term["text"]);
            if (pictures.size() < kCoverWords)
                if (const auto address = termPictureCoverUrl(term, req)) pictures.push_back(*address);
        }
        // The column numbers follow the SELECT above: code 0, visibility 1, description 2,
        // opened_count 3, hidden 4. A change to that order must be made here too.
        return Json{{"list_client_id", clientId},
                    {"code", s.text(0)},
                    {"visibility", s.text(1)},
                    {"opened_count", s.integer(3)},
                    {"title", list->is_object() ? list->value("title", std::string()) : std::string()},
                    {"description", s.text(2)},
                    {"word_count", members.is_array() ? members.size() : 0},
                    {"cover_image_urls", pictures},
                    {"cover_words", words},
                    {"hidden", s.integer(4) != 0},
                    {"added_count", 0}};
    }

    std::vector<std::string> sharedLists(const std::string& uid) {
        // Updates keep the rowid, so changing a share does not move it in the list.
        auto s = db_.prepare("SELECT list_client_id FROM term_list_shares WHERE uid=? ORDER BY rowid").with(uid);
        std::vector<std::string> out;
        while (s.step()) out.push_back(s.text(0));
        return out;
    }

private:
    Db& db_;
    std::mt19937_64 random_{std::random_device{}()};
};

// A missing key and an explicit null mean the same, nothing; a value of another type is refused
// with 400 and the key's name in the details.
std::optional<std::string> optionalText(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) refuseShare(400, "bad_request", std::string("\"") + key + "\" must be a text", Json{{"field", key}});
    return it->get<std::string>();
}

}  // namespace

void addTermListShareRoutes(httplib::Server& http, Db& db, const RouteGuard& wrap,
                            const std::function<std::string(const Request&)>& userOf, bool testSwitches) {
    // The handlers stay in the server after this function returns, so they hold shared ownership
    // of the store and the switches.
    auto store = std::make_shared<ShareStore>(db);
    auto switches = std::make_shared<Switches>();
    // Locks for the read alone. It must not be called while the same mutex is held, since
    // std::mutex is not recursive; the test route therefore reads the field directly.
    const auto enabled = [switches] {
        std::lock_guard lock(switches->mutex);
        return switches->enabled;
    };
    // The user first (a missing token is 401), then this family's refusals as error bodies.
    auto handler = [userOf](std::function<void(const std::string&, const Request&, Response&)> body) {
        return [userOf, body = std::move(body)](const Request& req, Response& res) {
            // Outside the try block, so an exception from the user lookup goes on to the route
            // guard.
            const std::string uid = userOf(req);
            try {
                body(uid, req, res);
            } catch (const ShareRefusal& r) {
                sendJson(res, r.status, Json{{"error", r.error}, {"message", r.message}, {"details", r.details}});
            }
        };
    };
    http.Get(kShares, wrap(handler([store, enabled](const std::string& uid, const Request& req, Response& res) {
        if (!enabled()) return sendJson(res, 200, Json{{"enabled", false}});
        Json shares = Json::array();
        // A share whose list has been deleted gives nothing from shown and is left out.
        for (const auto& id : store->sharedLists(uid))
            if (auto shown = store->shown(uid, id, req)) shares.push_back(*shown);
        sendJson(res, 200, Json{{"enabled", true}, {"shares", shares}});
    })));
    // The group takes one path segment without a slash; the handlers read it as matches[1], the
    // list's client id.
    const std::string one = kShares + "/([^/]+)";
    // Checks run in a fixed order: the body (400), the list (404), the test refusal (422). Nothing
    // is written until all have passed, so a refused request leaves an existing share unchanged.
    http.Put(one, wrap(handler([store, switches, enabled](const std::string& uid, const Request& req, Response& res) {
        const std::string clientId = req.matches[1];
        if (!enabled()) return sendJson(res, 200, Json{{"enabled", false}});
        const Json body = Json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object())
            refuseShare(400, "bad_request", "The body must be a JSON object");
        const auto visibility = optionalText(body, "visibility");
        // There is no default visibility: a request without one is refused like an unknown value.
        if (!visibility || (*visibility != "private" && *visibility != "link" && *visibility != "public"))
            refuseShare(400, "bad_request", "\"visibility\" must be private, link or public", Json{{"field", "visibility"}});
        const auto publicName = optionalText(body, "public_name");
        if (publicName && codePoints(*publicName) > kMaxPublicName)
            refuseShare(400, "bad_request", "\"public_name\" must be at most 25 characters", Json{{"field", "public_name"}});
        const auto description = optionalText(body, "description");
        if (description && codePoints(*description) > kMaxDescription)
            refuseShare(400, "bad_request", "\"description\" must be at most 200 characters", Json{{"field", "description"}});
        if (!store->liveList(uid, clientId)) refuseShare(404, "not_found", "No such list");
        // Only a change to public meets the switch; link and private go through even while a
        // reason is set. The reason is copied so that the lock ends before the refusal.
        if (*visibility == "public") {
            std::optional<std::string> reason;
            {
                std::lock_guard lock(switches->mutex);
                reason = switches->refusePublic;
            }
            if (reason) refuseShare(422, "public_refused", "The deck cannot be public", Json{{"reason", *reason}});
        }
        store->put(uid, clientId, *visibility, publicName, description);
        // shown can be dereferenced because the list was found above and put has just written its
        // row.
        sendJson(res, 200, Json{{"enabled", true}, {"share", *store->shown(uid, clientId, req)}});
    })));
    http.Delete(one, wrap(handler([store, enabled](const std::string& uid, const Request& req, Response& res) {
        const std::string clientId = req.matches[1];
        if (!enabled()) return sendJson(res, 200, Json{{"enabled", false}});
        if (!store->liveList(uid, clientId)) refuseShare(404, "not_found", "No such list");
        // False when the list was not shared, which is still a 200 answer, so repeating a delete
        // does no harm.
        const bool removed = store->remove(uid, clientId);
        sendJson(res, 200, Json{{"enabled", true}, {"removed", removed}});
    })));
    http.Put("/api/v1/public/test/term-list-shares",
             wrap(handler([switches, testSwitches](const std::string&, const Request& req, Response& res) {
                 // The route exists in either mode and answers 403 when test switches are off.
                 if (!testSwitches) refuseShare(403, "forbidden", "Test switches are off (start with --allow-test-grants)");
                 const Json body = Json::parse(req.body, nullptr, false);
                 if (body.is_discarded() || !body.is_object()) refuseShare(400, "bad_request", "The body must be a JSON object");
                 // Held until the answer is built, so the values sent back are those this request
                 // left.
                 std::lock_guard lock(switches->mutex);
                 if (const auto it = body.find("enabled"); it != body.end() && it->is_boolean()) switches->enabled = it->get<bool>();
                 // A missing key keeps the present reason, while null or another non-string clears
                 // it: {"enabled": false} alone changes nothing about refusals.
                 if (const auto it = body.find("refuse_public"); it != body.end())
                     switches->refusePublic = it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
                 sendJson(res, 200, Json{{"enabled", switches->enabled},
                                         {"refuse_public", switches->refusePublic ? Json(*switches->refusePublic) : Json()}});
             })));
}

}  // namespace devbackend
