/*
 * Serves a small cloud API over HTTP: accounts, JSON documents, stored files and a few callable
 * functions, kept in database tables and a data directory. Registration builds one shared
 * CloudStore, and the route handlers it adds keep that store alive. A handler reads the request,
 * checks the ID token where it needs a user, and works on the tables; a refusal is thrown as
 * CloudFailure and turned into a JSON error around the handler. A session pairs a signed, expiring
 * ID token with a refresh token stored as a hash. Signed tokens outlive a deleted account, so
 * deleted uids are remembered and checked.
 */
#include "cloud.h"

#include "db.h"

#include "platform/document_store.h"
#include "platform/identity_token.h"
#include "shared/utils/constant_time.h"
#include "shared/utils/json.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QString>
#include <QUuid>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <system_error>

namespace devbackend {

// Its own namespace: the backend's sources are compiled together.
namespace cloud_family {

namespace fs = std::filesystem;
using Json = tavirol::Json;  // ordered: documents keep the order of their keys
using httplib::Request;
using httplib::Response;

namespace {

const std::string kBase = "/cloud/v1";
constexpr std::int64_t kResetCodeSeconds = 3600;
// Counted in UTF-16 units of the decoded text, while the upper limit counts UTF-8 bytes: "éééééé"
// is 6 units and 12 bytes.
constexpr int kMinPasswordLength = 6;
constexpr std::size_t kMaxPasswordBytes = 1024;
// The count stored with an account sets the cost of its sign-in, because checkCredential derives
// the digest again with it. Too small a count makes a digest cheap to guess, too large a one ties
// up the request.
constexpr int kMinImportedIterations = 1000;
constexpr int kMaxImportedIterations = 10'000'000;
// How long a deleted uid is kept: past it, every token issued before the deletion expired.
constexpr std::int64_t kDeletedUidSeconds =
    tavirol::IdentityTokenSigner::kDefaultLifetimeSeconds + tavirol::IdentityTokenSigner::kClockSkewSeconds + 60;
// Reset codes: letters and digits that cannot be taken for one another.
constexpr char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Eight characters out of 32 give 32^8 = 2^40 possible codes, about 1.1 trillion.
constexpr int kCodeLength = 8;

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
// Account creation and feedback lines are stamped in microseconds; token and reset code times are
// whole seconds. Do not compare one with the other.
std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A refused request: the status and the identity service's code.
struct CloudFailure {
    int status;
    std::string code;
    std::string message;
};
// Leaves the handler by a throw, which the wrapper made in routes() catches and sends.
// CloudFailure does not derive from std::exception, so a handler for that type would miss it. As
// the call does not return, callers use the checked value right after it.
[[noreturn]] void fail(int status, std::string code, std::string message) {
    throw CloudFailure{status, std::move(code), std::move(message)};
}

void send(Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Parsing runs with exceptions off, so bad JSON comes back as a discarded value. Arrays, plain
// values and an empty body are refused too, so handlers can rely on an object.
Json bodyOf(const Request& req) {
    Json j = Json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) fail(400, "invalid-argument", "The body must be a JSON object");
    return j;
}

// A missing key and a value of another type both give nullopt: {"email": 5} counts as having no
// email. An empty text is returned as a value.
std::optional<std::string> textOf(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// An empty text passes; a caller that needs content tests for it, as changesOf does for "field".
std::string requiredText(const Json& j, const char* key) {
    auto v = textOf(j, key);
    if (!v) fail(400, "invalid-argument", std::string("\"") + key + "\" must be a text");
    return *v;
}

// n must be a multiple of 4, because the generator fills whole 32-bit words: n = 16 writes 4
// words, while n = 18 would leave the last 2 bytes zero. Salts, refresh tokens and reset codes
// come from here, hence the system generator.
QByteArray randomBytes(int n) {
    QByteArray bytes(n, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data()) + n / 4);
    return bytes;
}

// Refresh tokens and reset codes are stored and looked up in this form, so the tables do not hold
// the usable text. It takes no salt, since the same text must give the same key.
std::string sha256Hex(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

// PBKDF2 with a 32-byte result, the length importedAccount insists on. Neither the hash function
// nor the length is stored with an account, so changing one would make existing digests stop
// matching.
QByteArray passwordDigest(const std::string& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, QByteArray::fromStdString(password), salt,
                                              iterations, 32);
}

// The form in which addresses are compared and kept unique: " A@B " becomes "a@b". A lookup that
// skips this step would miss the row of an address typed in another case.
std::string emailKeyOf(const std::string& email) {
    return QString::fromStdString(email).trimmed().toLower().toStdString();
}

// Expects a key made by emailKeyOf. It wants exactly one "@" with text on both sides, no white
// space and at most 320 bytes: "a@b" passes; "@b", "a@" and "a@b@c" do not.
bool looksLikeEmail(const std::string& key) {
    const auto at = key.find('@');
    return at != std::string::npos && at > 0 && at == key.rfind('@') && at < key.size() - 1 &&
           key.find_first_of(" \t\r\n") == std::string::npos && key.size() <= 320;
}

void checkPassword(const std::string& password) {
    // Tested first, so that an overlong text is refused before it is decoded and before a digest
    // is computed.
    if (password.size() > kMaxPasswordBytes) fail(400, "invalid-argument", "The password is too long");
    if (QString::fromStdString(password).size() < kMinPasswordLength) fail(400, "weak-password", "The password is too short");
}

// One name segment of a document or storage path.
bool isSafeSegment(const std::string& s) {
    // The whole segment must match, so a slash, a space or an empty name is refused. "." and ".."
    // do fit the pattern, hence the two extra tests, without which a path could step out of its
    // directory.
    static const std::regex re("^[A-Za-z0-9_.-]{1,128}$");
    return std::regex_match(s, re) && s != "." && s != "..";
}

// One row of cloud_accounts. An empty digest means that the account has no password; sign-in and
// password reset both test for that. Edits to an Account reach the table only through insert or
// update.
struct Account {
    std::string uid;
    bool anonymous = false;
    std::optional<std::string> email;
    std::optional<std::string> displayName;
    std::optional<std::string> photoUrl;
    Json providers = Json::array();
    std::int64_t createdAtMicros = 0;
    QByteArray salt;
    QByteArray digest;
    int iterations = 0;
};

Json optional(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// The account as responses show it. Salt, digest and iterations must stay out of this object.
// Absent texts are sent as null, so the keys are the same for each account.
Json userJson(const Account& a) {
    Json u = Json::object();
    u["uid"] = a.uid;
    u["anonymous"] = a.anonymous;
    u["email"] = optional(a.email);
    u["displayName"] = optional(a.displayName);
    u["photoUrl"] = optional(a.photoUrl);
    u["providers"] = a.providers;
    u["createdAtMicros"] = a.createdAtMicros;
    return u;
}

// Holds what the handlers share. The database and the signer are kept by reference, so both must
// outlive the store, and with it the routes that hold it.
class CloudStore {
public:
    CloudStore(Db& db, const tavirol::IdentityTokenSigner& signer, CloudOptions options,
               std::function<void(const std::string&)> eraseUser)
        : db_(db), signer_(signer), options_(std::move(options)), eraseUser_(std::move(eraseUser)) {
        // Creates only missing tables: existing rows stay, and a column added here would not reach
        // a table that already exists. Tokens and codes go with their account by ON DELETE
        // CASCADE, which SQLite applies only while foreign keys are enabled on the connection.
        db_.exec(R"SQL(
CREATE TABLE IF NOT EXISTS cloud_accounts (
  uid TEXT PRIMARY KEY, email_key TEXT UNIQUE, email TEXT, display_name TEXT, photo_url TEXT,
  providers TEXT NOT NULL DEFAULT '[]', anonymous INTEGER NOT NULL, created_at_micros INTEGER NOT NULL,
  salt TEXT, digest TEXT, iterations INTEGER);
CREATE TABLE IF NOT EXISTS cloud_refresh_tokens (
  token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL REFERENCES cloud_accounts(uid) ON DELETE CASCADE);
CREATE TABLE IF NOT EXISTS cloud_reset_codes (
  code_hash TEXT PRIMARY KEY, uid TEXT NOT NULL REFERENCES cloud_accounts(uid) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS cloud_documents (
  collection TEXT NOT NULL, id TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (collection, id));
CREATE TABLE IF NOT EXISTS cloud_deleted_uids (uid TEXT PRIMARY KEY, deleted_at INTEGER NOT NULL);
)SQL");
        // Seeding fills gaps only, whereas the dictionary step replaces a copy that differs, so a
        // built dictionary wins over a seeded one.
        seedStorage();
        copyBuiltWordDictionaries();
    }

    // Adds the routes; each handler holds `self` (this store).
    void routes(const std::shared_ptr<CloudStore>& self, httplib::Server& http, const RouteGuard& wrap);

private:
    // ---- accounts ---------------------------------------------------------------------

    static constexpr const char* kAccountColumns =
        "SELECT uid, anonymous, email, display_name, photo_url, providers, created_at_micros, salt, digest, iterations "
        "FROM cloud_accounts ";

    // The numbers are positions in kAccountColumns, so the two must change together. The statement
    // must already stand on a row.
    static Account accountOf(Stmt& s) {
        Account a;
        a.uid = s.text(0);
        a.anonymous = s.integer(1) != 0;
        a.email = s.optText(2);
        a.displayName = s.optText(3);
        a.photoUrl = s.optText(4);
        a.providers = Json::parse(s.text(5), nullptr, false);
        // Unreadable text becomes an empty list instead of an error, so callers can search and
        // extend it.
        if (!a.providers.is_array()) a.providers = Json::array();
        a.createdAtMicros = s.integer(6);
        if (!s.isNull(7)) a.salt = QByteArray::fromBase64(QByteArray::fromStdString(s.text(7)));
        if (!s.isNull(8)) a.digest = QByteArray::fromBase64(QByteArray::fromStdString(s.text(8)));
        if (!s.isNull(9)) a.iterations = static_cast<int>(s.integer(9));
        return a;
    }

    std::optional<Account> byUid(const std::string& uid) {
        auto s = db_.prepare((std::string(kAccountColumns) + "WHERE uid=?").c_str()).with(uid);
        if (!s.step()) return std::nullopt;
        return accountOf(s);
    }
    // Takes the key from emailKeyOf, not the address as typed. An account without an address has a
    // NULL key, which equals nothing, so it is not found here.
    std::optional<Account> byEmail(const std::string& emailKey) {
        auto s = db_.prepare((std::string(kAccountColumns) + "WHERE email_key=?").c_str()).with(emailKey);
        if (!s.step()) return std::nullopt;
        return accountOf(s);
    }

    // email_key is derived here, so callers set only the address and the two cannot drift apart.
    // SQLite allows many NULLs in a UNIQUE column, which lets accounts without an address coexist.
    void insert(const Account& a) {
        db_.prepare("INSERT INTO cloud_accounts(uid, email_key, email, display_name, photo_url, providers, anonymous, "
                    "created_at_micros, salt, digest, iterations) VALUES (?,?,?,?,?,?,?,?,?,?,?)")
            .with(a.uid, a.email ? std::optional<std::string>(emailKeyOf(*a.email)) : std::nullopt, a.email,
                  a.displayName, a.photoUrl, a.providers.dump(), a.anonymous, a.createdAtMicros, saltText(a),
                  digestText(a), a.iterations)
            .run();
    }
    // Rewrites every column but the uid and the creation time. Pass an account that was read from
    // the table and then edited; a partly filled one would clear the rest.
    void update(const Account& a) {
        db_.prepare("UPDATE cloud_accounts SET email_key=?, email=?, display_name=?, photo_url=?, providers=?, "
                    "anonymous=?, salt=?, digest=?, iterations=? WHERE uid=?")
            .with(a.email ? std::optional<std::string>(emailKeyOf(*a.email)) : std::nullopt, a.email, a.displayName,
                  a.photoUrl, a.providers.dump(), a.anonymous, saltText(a), digestText(a), a.iterations, a.uid)
            .run();
    }
    static std::optional<std::string> saltText(const Account& a) {
        // The digest decides for the salt as well, so that the two columns are either both set or
        // both NULL.
        if (a.digest.isEmpty()) return std::nullopt;
        return a.salt.toBase64().toStdString();
    }
    static std::optional<std::string> digestText(const Account& a) {
        if (a.digest.isEmpty()) return std::nullopt;
        return a.digest.toBase64().toStdString();
    }

    // Changes the object only; the caller stores it. The iteration count is kept with the account,
    // so a later change of the option leaves older passwords usable.
    void setPassword(Account& a, const std::string& password) const {
        a.salt = randomBytes(16);
        a.iterations = options_.passwordIterations;
        a.digest = passwordDigest(password, a.salt, a.iterations);
    }

    static Account freshAccount() {
        Account a;
        // 32 hex digits without dashes, which isSafeSegment accepts, so the uid can be the id of
        // the user's document in a path.
        a.uid = QUuid::createUuid().toString(QUuid::Id128).toStdString();
        a.createdAtMicros = nowMicros();
        return a;
    }

    // A new session of the account: an ID token and a refresh token.
    Json session(const Account& a) {
        // 32 random bytes become 43 URL-safe characters. The answer carries the only copy of this
        // text, as the table gets its hash.
        const std::string refresh = randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
        // The row refers to the account, so a new account must be inserted before its session is
        // made. Each call adds a row and leaves earlier sessions valid.
        db_.prepare("INSERT INTO cloud_refresh_tokens(token_hash, uid) VALUES (?,?)").with(sha256Hex(refresh), a.uid).run();
        Json out = idTokenOf(a);
        out["refresh_token"] = refresh;
        return out;
    }
    // Nothing is stored here. The token states the uid and the anonymous flag as they are now, so
    // a later change of the flag shows only in a newer token.
    Json idTokenOf(const Account& a) const {
        const std::int64_t now = nowSeconds();
        const std::int64_t lifetime = tavirol::IdentityTokenSigner::kDefaultLifetimeSeconds;
        Json out = Json::object();
        out["uid"] = a.uid;
        out["id_token"] = signer_.issue({QString::fromStdString(a.uid), a.anonymous, now, now + lifetime}).toStdString();
        // A length of time in seconds, not a point in time.
        out["expires_in"] = lifetime;
        out["user"] = userJson(a);
        return out;
    }

    // The account of the request's ID token ("Authorization: Bearer <token>").
    Account requireAccount(const Request& req) {
        const std::string header = req.get_header_value("Authorization");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The 7 below is the length of "Bearer " with its space.
        if (header.rfind("Bearer ", 0) != 0) fail(401, "unauthenticated", "An ID token is required");
        const auto claims = signer_.verify(QString::fromStdString(header.substr(7)), nowSeconds());
        if (!claims) {
            // Expiry has its own code, so that a client can tell it from a bad token and fetch a
            // new one with its refresh token.
            if (claims.error() == tavirol::TokenRejection::expired) fail(401, "user-token-expired", "The ID token expired");
            fail(401, "invalid-user-token", "The ID token is not valid");
        }
        // Must come before the account lookup; otherwise a deleted account would be reported as
        // user-not-found.
        if (isRevokedToken(db_, *claims)) fail(401, "user-token-expired", "The account was deleted");
        auto a = byUid(claims->uid.toStdString());
        if (!a) fail(401, "user-not-found", "The account does not exist");
        return *a;
    }

    // Checks an e-mail and password; an unknown address and a wrong password are refused
    // alike, so that the answer does not tell which addresses have accounts.
    Account checkCredential(const Json& body) {
        const std::string email = requiredText(body, "email");
        const std::string password = requiredText(body, "password");
        // Refused with the same code as a wrong password, and before the costly digest is
        // computed.
        if (password.size() > kMaxPasswordBytes) fail(400, "invalid-credential", "The credential is not valid");
        const auto a = byEmail(emailKeyOf(email));
        // An account without a password is treated like an unknown address.
        if (!a || a->digest.isEmpty()) {
            passwordDigest(password, randomBytes(16), options_.passwordIterations);  // the same work either way
            fail(400, "invalid-credential", "The credential is not valid");
        }
        // Derived with the account's own salt and count, which can differ from the current option,
        // for example after an import.
        if (!tavirol::sameBytesInConstantTime(passwordDigest(password, a->salt, a->iterations), a->digest))
            fail(400, "invalid-credential", "The credential is not valid");
        return *a;
    }

    // Turns an account into one with a password, for sign-up (a fresh account) and for linking (an
    // existing one). The uid and creation time pass through, so a linked user keeps the document
    // stored under that uid. The result is not stored yet: call this inside the transaction that
    // writes it, so that the address check and the write belong together.
    Account newEmailAccount(Account a, const Json& body) {
        // Only trimmed here: the stored address keeps its letter case, while checks and lookups
        // use the lower-case key.
        const std::string email = QString::fromStdString(requiredText(body, "email")).trimmed().toStdString();
        const std::string password = requiredText(body, "password");
        if (!looksLikeEmail(emailKeyOf(email))) fail(400, "invalid-email", "The address is not valid");
        checkPassword(password);
        if (byEmail(emailKeyOf(email))) fail(400, "email-already-in-use", "The address has an account");
        a.anonymous = false;
        a.email = email;
        a.providers.push_back("password");
        setPassword(a, password);
        return a;
    }

    // One JSON value per line: dump() without indentation puts no raw line break in its output,
    // because JSON escapes those inside texts.
    void appendLine(const fs::path& file, const Json& line) {
        std::ofstream out(file, std::ios::app);
        out << line.dump() << '\n';
        // Flushed before the test, because a failed write, such as on a full disk, might otherwise
        // surface only when the stream is destroyed, where it would go unnoticed.
        out.flush();
        if (!out) throw std::runtime_error("cannot append to " + file.filename().string());
        // Replaces the mode on each append. The outbox lines carry reset codes in plain text, so
        // the file is left readable to its owner alone.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    }

    std::string newResetCode(const Account& a) {
        std::string code;
        // 32 bytes are drawn and the first 8 used, one per character. The alphabet has 32
        // characters (sizeof also counts the closing zero) and 256 is a multiple of 32, so each is
        // equally likely: byte 37 gives index 5, "F". An alphabet of, say, 30 characters would
        // favour the first ones.
        const QByteArray bytes = randomBytes(kCodeLength * 4);
        for (int i = 0; i < kCodeLength; ++i)
            code += kCodeAlphabet[static_cast<unsigned char>(bytes[i]) % (sizeof kCodeAlphabet - 1)];
        db_.prepare("INSERT OR REPLACE INTO cloud_reset_codes(code_hash, uid, expires_at) VALUES (?,?,?)")
            .with(sha256Hex(code), a.uid, nowSeconds() + kResetCodeSeconds)
            .run();
        return code;
    }

    // Codes hold capitals and digits only, so what a user types is brought to that form before
    // hashing: " abcd2345 " gives "ABCD2345". Otherwise the hash would not be found.
    static std::string normalizedCode(const std::string& code) {
        return QString::fromStdString(code).trimmed().toUpper().toStdString();
    }

    // One user of an import: the identity layer's own record of it.
    static Account importedAccount(const Json& j) {
        Account a;
        if (!j.is_object()) fail(400, "invalid-argument", "A user must be a JSON object");
        a.uid = requiredText(j, "uid");
        // The uid comes from the request here and also names the user's document, so it must fit a
        // path.
        if (!isSafeSegment(a.uid)) fail(400, "invalid-argument", "A uid must be one name");
        const auto anon = j.find("anonymous");
        a.anonymous = anon != j.end() && anon->is_boolean() && anon->get<bool>();
        a.email = textOf(j, "email");
        if (a.email && !looksLikeEmail(emailKeyOf(*a.email))) fail(400, "invalid-email", "An address is not valid");
        a.displayName = textOf(j, "displayName");
        a.photoUrl = textOf(j, "photoUrl");
        if (const auto p = j.find("providers"); p != j.end() && p->is_array())
            for (const auto& id : *p)
                if (id.is_string()) a.providers.push_back(id);
        const auto created = j.find("createdAtMicros");
        // A creation time given as an integer is kept; otherwise the time of the import stands in.
        a.createdAtMicros = created != j.end() && created->is_number_integer() ? created->get<std::int64_t>() : nowMicros();
        const auto salt = textOf(j, "salt");
        const auto digest = textOf(j, "digest");
        // A digest can be checked only with its salt. If either is missing, both are ignored and
        // the account counts as having no password.
        if (salt && digest) {
            a.salt = QByteArray::fromBase64(QByteArray::fromStdString(*salt));
            a.digest = QByteArray::fromBase64(QByteArray::fromStdString(*digest));
            const auto it = j.find("iterations");
            a.iterations = it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
            // 32 bytes is what passwordDigest returns, so another length could never match. A
            // missing count became 0 above and fails the lower limit.
            if (a.salt.isEmpty() || a.digest.size() != 32 || a.iterations < kMinImportedIterations ||
                a.iterations > kMaxImportedIterations)
                fail(400, "invalid-argument", "A password digest is not valid");
        }
        // Without both an address and a digest nobody could sign in to a named account. An
        // anonymous one may lack them.
        if (!a.anonymous && (!a.email || a.digest.isEmpty())) fail(400, "invalid-argument", "An account needs its credential");
        return a;
    }

    // ---- documents --------------------------------------------------------------------

    std::optional<Json> document(const std::string& collection, const std::string& id) {
        auto s = db_.prepare("SELECT data FROM cloud_documents WHERE collection=? AND id=?").with(collection, id);
        if (!s.step()) return std::nullopt;
        Json doc = Json::parse(s.text(0), nullptr, false);
        // Stored text that is not an object reads as an empty object, so nullopt means just one
        // thing: there is no such row.
        return doc.is_object() ? doc : Json::object();
    }
    // Replaces the whole document; to change some fields, read it, edit it and store it back.
    void storeDocument(const std::string& collection, const std::string& id, const Json& data) {
        db_.prepare("INSERT INTO cloud_documents(collection, id, data) VALUES (?,?,?) "
                    "ON CONFLICT(collection, id) DO UPDATE SET data=excluded.data")
            .with(collection, id, data.dump())
            .run();
    }

    // Checks the whole list before a change is applied, so a bad entry at the end leaves the
    // document untouched.
    static std::vector<tavirol::FieldChange> changesOf(const Json& body) {
        const auto it = body.find("changes");
        if (it == body.end() || !it->is_array()) fail(400, "invalid-argument", "\"changes\" must be a list");
        std::vector<tavirol::FieldChange> changes;
        for (const auto& c : *it) {
            if (!c.is_object()) fail(400, "invalid-argument", "A change must be a JSON object");
            const std::string field = requiredText(c, "field");
            const std::string kind = requiredText(c, "kind");
            if (field.empty()) fail(400, "invalid-argument", "A change names its field");
            const auto value = c.find("value");
            // A "set" without a value passes null on. The two array kinds need a list, so for them
            // a missing value ends in the refusal below.
            const Json v = value == c.end() ? Json() : *value;
            if (kind == "set") changes.push_back(tavirol::FieldChange::set(QString::fromStdString(field), v));
            else if ((kind == "arrayUnion" || kind == "arrayRemove") && v.is_array())
                changes.push_back(kind == "arrayUnion" ? tavirol::FieldChange::arrayUnion(QString::fromStdString(field), v)
                                                       : tavirol::FieldChange::arrayRemove(QString::fromStdString(field), v));
            else fail(400, "invalid-argument", "A change is set, arrayUnion or arrayRemove (with a list)");
        }
        return changes;
    }

    // Who may do what: the signed-in user's own "users" document, and the "opened" mark of
    // a notification log.
    static void allow(const Account& a, const std::string& method, const std::string& collection, const std::string& id,
                      const std::vector<tavirol::FieldChange>& changes) {
        // The uid comes from the verified token, so this comparison is what keeps users apart. It
        // holds for all four methods.
        if (collection == "users" && id == a.uid) return;
        // A PATCH whose single change sets "opened" to true passes; a second change beside it, or
        // the value false, is refused.
        if (collection == "notificationLogs" && method == "PATCH" && changes.size() == 1 &&
            changes[0].field == QLatin1String("opened") && changes[0].kind == tavirol::FieldChange::Kind::set &&
            changes[0].value == Json(true))
            return;
        fail(403, "permission-denied", "This document is not the user's to change");
    }

    // ---- storage ----------------------------------------------------------------------

    fs::path storageRoot() const { return options_.dataDir / "storage"; }

    // Copies files to the same relative path in the storage. A target that exists is left alone,
    // so changes made there survive a restart.
    void seedStorage() {
        std::error_code ec;
        if (options_.storageSeedDir.empty() || !fs::is_directory(options_.storageSeedDir, ec)) return;
        // The forms that take ec do not throw. Each increment sets ec anew, so a failed copy costs
        // one file, and only a failing walk ends the loop.
        for (auto it = fs::recursive_directory_iterator(options_.storageSeedDir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const fs::path target = storageRoot() / fs::relative(it->path(), options_.storageSeedDir, ec);
            if (ec || fs::exists(target, ec)) continue;
            fs::create_directories(target.parent_path(), ec);
            fs::copy_file(it->path(), target, ec);
        }
    }

    // An empty file gives an empty text and a file that cannot be opened gives nullopt; the
    // comparison in copyBuiltWordDictionaries relies on that difference.
    static std::optional<std::string> fileBytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return bytes;
    }

    // Each built `<code>.csv` (a plain file, not a link) replaces the storage's copy when that
    // one is missing or its bytes differ; an unchanged copy keeps its modification time, so
    // that homes do not download it again. A new copy is written beside and renamed over.
    void copyBuiltWordDictionaries() {
        std::error_code ec;
        const fs::path& from = options_.wordDictionariesDir;
        if (from.empty() || !fs::is_directory(from, ec)) return;
        static const std::regex codeFile("^[a-z]{2,3}\\.csv$");
        const fs::path to = storageRoot() / "dictionaries_v2" / "word_dictionaries";
        for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Separate from ec, which the loop condition tests: trouble with one entry must not
            // end the walk.
            std::error_code statusError;
            // "de.csv" fits the pattern, "german.csv" and "DE.csv" do not. symlink_status looks at
            // the entry itself, so a link does not count as a regular file.
            if (!std::regex_match(name, codeFile) || !fs::is_regular_file(it->symlink_status(statusError))) continue;
            const auto built = fileBytes(it->path());
            if (!built) {
                std::fprintf(stderr, "tavirol-dev-backend: cannot read %s\n", it->path().c_str());
                continue;
            }
            const fs::path target = to / name;
            // A missing target gives nullopt, which differs from any bytes read, so that file is
            // copied.
            if (fileBytes(target) == built) continue;
            const fs::path partial = to / (name + ".partial");
            std::error_code writeError;
            fs::create_directories(to, writeError);
            {
                std::ofstream out(partial, std::ios::binary | std::ios::trunc);
                out.write(built->data(), static_cast<std::streamsize>(built->size()));
                // Closing flushes the data, so a late write error is seen before the rename;
                // otherwise a cut-off file could replace a good one.
                out.close();
                if (!out) writeError = std::make_error_code(std::errc::io_error);
            }
            // Both names are in one directory, so the rename swaps the file in one step and a
            // reader finds either the old copy or the new one.
            if (!writeError) fs::rename(partial, target, writeError);
            if (writeError) {
                // Uses the other error code, so that writeError still holds the reason for the
                // message.
                fs::remove(partial, statusError);
                std::fprintf(stderr, "tavirol-dev-backend: cannot copy %s into the storage: %s\n", it->path().c_str(),
                             writeError.message().c_str());
            }
        }
    }

    // The object's file; refuses a path that is not made of safe names.
    fs::path objectFile(const std::string& path) const {
        if (path.empty() || path.size() > 1024) fail(400, "invalid-argument", "An object path is required");
        fs::path file = storageRoot();
        std::size_t start = 0;
        // Takes one segment per round and checks it before joining it: "a/b.csv" gives "a", then
        // "b.csv". "/a", "a//b" and "a/" each produce an empty segment, which is refused.
        for (;;) {
            const std::size_t slash = path.find('/', start);
            const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (!isSafeSegment(segment)) fail(400, "invalid-argument", "An object path is made of plain names");
            file /= segment;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        std::error_code ec;
        // A directory is answered like a missing object.
        if (!fs::is_regular_file(file, ec)) fail(404, "object-not-found", "No object at this path");
        return file;
    }

    // ---- functions --------------------------------------------------------------------

    Json callFunction(const Request& req, const std::string& name, const Json& data) {
        // Handled before requireAccount, so feedback needs no signed-in user. The data is written
        // whatever its shape, null included.
        if (name == "receiveUserFeedback") {
            Json line = Json::object();
            line["at_micros"] = nowMicros();
            line["data"] = data;
            appendLine(options_.dataDir / "feedback.jsonl", line);
            return true;
        }
        // An unknown name is answered with 404 before the token is looked at.
        if (name != "checkUserExists" && name != "updateNotificationTime" && name != "scheduleRevivalPushIfNeeded")
            fail(404, "not-found", "No such callable");
        const Account a = requireAccount(req);
        if (name == "checkUserExists") {
            if (!data.is_object()) fail(400, "invalid-argument", "The data must be a JSON object");
            const std::string email = requiredText(data, "email");
            return Json{{"exists", byEmail(emailKeyOf(email)).has_value()}};
        }
        if (name == "updateNotificationTime") {
            if (!data.is_object()) fail(400, "invalid-argument", "The data must be a JSON object");
            // The id in the data must match the token's uid, so a caller cannot change another
            // user's time.
            if (requiredText(data, "userId") != a.uid) fail(403, "permission-denied", "The user id is not the caller's");
            const auto time = data.find("newNotificationTime");
            if (time == data.end() || !time->is_number_integer())
                fail(400, "invalid-argument", "\"newNotificationTime\" must be an integer");
            // Starts from the stored document, so its other fields survive, or from an empty one
            // if there is none. With 540 stored, sending 540 writes nothing and answers
            // "duplicate"; sending 600 answers "updated".
            Json doc = document("users", a.uid).value_or(Json::object());
            if (doc.contains("notificationTime") && doc["notificationTime"] == *time) return Json{{"status", "duplicate"}};
            doc["notificationTime"] = *time;
            storeDocument("users", a.uid, doc);
            return Json{{"status", "updated"}};
        }
        // Only scheduleRevivalPushIfNeeded gets this far; nothing is scheduled.
        return Json{{"status", "skipped"}, {"reason", "no push channel on this machine"}};
    }

    Db& db_;
    const tavirol::IdentityTokenSigner& signer_;
    CloudOptions options_;
    std::function<void(const std::string&)> eraseUser_;
};

// The handlers capture a plain `this`; the copy of `self` beside each of them keeps the store
// alive while the server holds the route. A handler added without `route` would lose both that and
// the error answers.
void CloudStore::routes(const std::shared_ptr<CloudStore>& self, httplib::Server& http, const RouteGuard& wrap) {
    // Each handler answers its own failures as the identity service's codes.
    const auto route = [&wrap, self](auto handler) {
        return wrap([self, handler](const Request& req, Response& res) {
            try {
                // Only CloudFailure is caught here. Other exceptions, such as the runtime_error of
                // appendLine, pass on out of this handler.
                handler(req, res);
            } catch (const CloudFailure& f) {
                send(res, f.status, Json{{"error", Json{{"code", f.code}, {"message", f.message}}}});
            }
        });
    };
    const std::string accounts = kBase + "/accounts";

    http.Post(accounts + "/anonymous", route([this](const Request&, Response& res) {
        Account a = freshAccount();
        a.anonymous = true;
        // The account and its first refresh token are written together, because an anonymous
        // account without a session could not be reached again. The answer goes out after the
        // commit, so a client never holds a session that was not stored.
        Transaction t(db_);
        insert(a);
        Json out = session(a);
        t.commit();
        send(res, 200, out);
    }));
    http.Post(accounts + "/sign-up", route([this](const Request& req, Response& res) {
        const Json body = bodyOf(req);
        Transaction t(db_);
        const Account a = newEmailAccount(freshAccount(), body);
        insert(a);
        Json out = session(a);
        t.commit();
        send(res, 200, out);
    }));
    http.Post(accounts + "/sign-in", route([this](const Request& req, Response& res) {
        const Account a = checkCredential(bodyOf(req));
        send(res, 200, session(a));
    }));
    http.Post(accounts + "/link", route([this](const Request& req, Response& res) {
        const Account current = requireAccount(req);
        const Json body = bodyOf(req);
        if (std::find(current.providers.begin(), current.providers.end(), Json("password")) != current.providers.end())
            fail(400, "provider-already-linked", "An e-mail is linked already");
        Transaction t(db_);
        // The uid stays, but the account is no longer anonymous, so the caller gets a new session
        // whose ID token says so.
        const Account a = newEmailAccount(current, body);
        update(a);
        Json out = session(a);
        t.commit();
        send(res, 200, out);
    }));
    http.Get(accounts + "/profile", route([this](const Request& req, Response& res) {
        send(res, 200, Json{{"user", userJson(requireAccount(req))}});
    }));
    http.Post(accounts + "/profile", route([this](const Request& req, Response& res) {
        Account a = requireAccount(req);
        const Json body = bodyOf(req);
        // A key that is left out keeps its value. The row is written after the loop, so a bad
        // photoUrl also discards a good displayName from the same request.
        for (const auto& [key, target] : {std::pair{"displayName", &a.displayName}, std::pair{"photoUrl", &a.photoUrl}}) {
            const auto it = body.find(key);
            if (it == body.end()) continue;
            if (!it->is_string() || it->get<std::string>().size() > 2048)
                fail(400, "invalid-argument", std::string("\"") + key + "\" must be a text");
            *target = it->get<std::string>();
        }
        update(a);
        send(res, 200, Json{{"user", userJson(a)}});
    }));
    http.Post(accounts + "/token", route([this](const Request& req, Response& res) {
        const std::string refresh = requiredText(bodyOf(req), "refresh_token");
        // The refresh token is the only credential needed here, so this works after the ID token
        // has expired.
        auto s = db_.prepare("SELECT uid FROM cloud_refresh_tokens WHERE token_hash=?").with(sha256Hex(refresh));
        if (!s.step()) fail(400, "user-token-expired", "The session ended; sign in again");
        const auto a = byUid(s.text(0));
        if (!a) fail(400, "user-not-found", "The account does not exist");
        // Uses idTokenOf and not session, so no row is added and the client gets back the refresh
        // token it sent.
        Json out = idTokenOf(*a);
        out["refresh_token"] = refresh;
        send(res, 200, out);
    }));
    http.Post(accounts + "/password-reset", route([this](const Request& req, Response& res) {
        // The same answer for every address, so that it cannot be used to probe for accounts.
        const auto a = byEmail(emailKeyOf(requiredText(bodyOf(req), "email")));
        // Only an account with a password gets a code. It goes to a file in the data directory,
        // since the answer does not carry it.
        if (a && !a->digest.isEmpty()) {
            const std::string code = newResetCode(*a);
            appendLine(options_.dataDir / "outbox.jsonl", Json{{"to", a->email.value_or("")}, {"code", code}});
        }
        send(res, 200, Json::object());
    }));
    http.Post(accounts + "/password-reset/confirm", route([this](const Request& req, Response& res) {
        const Json body = bodyOf(req);
        const std::string code = normalizedCode(requiredText(body, "code"));
        const std::string password = requiredText(body, "password");
        Transaction t(db_);
        auto s = db_.prepare("SELECT uid, expires_at FROM cloud_reset_codes WHERE code_hash=?").with(sha256Hex(code));
        if (!s.step()) fail(400, "invalid-action-code", "The code is not valid");
        const std::string uid = s.text(0);
        // A code made at second 1000 is stored with 4600: it still works at 4600 and is refused
        // from 4601 on.
        if (s.integer(1) < nowSeconds()) {
            db_.prepare("DELETE FROM cloud_reset_codes WHERE code_hash=?").with(sha256Hex(code)).run();
            // Committed before the refusal, because fail() throws out of this scope and the
            // deletion is meant to last.
            t.commit();
            fail(400, "expired-action-code", "The code has expired");
        }
        // Checked while the code is still stored, so after a password that is too short the user
        // can try again with the same code.
        checkPassword(password);
        auto a = byUid(uid);
        if (!a) fail(400, "invalid-action-code", "The code is not valid");
        setPassword(*a, password);
        update(*a);
        // A code is good for one reset: this one and any other of the account are spent.
        db_.prepare("DELETE FROM cloud_reset_codes WHERE uid=?").with(uid).run();
        t.commit();
        send(res, 200, Json::object());
    }));
    http.Delete(accounts + "/me", route([this](const Request& req, Response& res) {
        const Account a = requireAccount(req);
        Transaction t(db_);
        // Runs before the account's rows are removed; if it throws, eraseCloudAccount is not
        // reached.
        eraseUser_(a.uid);
        eraseCloudAccount(db_, a.uid, nowSeconds());
        t.commit();
        res.status = 204;
    }));
    // The accounts and user documents a home kept before it used this backend, moved once:
    // users whose uid or address is taken here are skipped with their documents.
    http.Post(accounts + "/import", route([this](const Request& req, Response& res) {
        const Json body = bodyOf(req);
        const auto users = body.find("users");
        if (users == body.end() || !users->is_array() || users->size() > 1000)
            fail(400, "invalid-argument", "\"users\" must be a list");
        std::vector<Account> incoming;
        // All users are parsed before the transaction starts, so one malformed user refuses the
        // whole import, while a taken one is merely skipped.
        for (const auto& u : *users) incoming.push_back(importedAccount(u));
        const auto signedIn = textOf(body, "signed_in");
        Transaction t(db_);
        Json imported = Json::array();
        Json skipped = Json::array();
        Json out = Json::object();
        std::set<std::string> importedUids;
        for (const auto& a : incoming) {
            // Rows inserted earlier in this loop count too: of two entries with the same address,
            // the first is imported and the second skipped. A deleted uid counts as taken because
            // requireAccount would refuse its tokens.
            const bool taken = byUid(a.uid) || (a.email && byEmail(emailKeyOf(*a.email))) ||
                               db_.prepare("SELECT 1 FROM cloud_deleted_uids WHERE uid=?").with(a.uid).step();
            if (taken) {
                skipped.push_back(a.uid);
                continue;
            }
            insert(a);
            imported.push_back(a.uid);
            importedUids.insert(a.uid);
            // A session is made only if the signed-in user was imported in this call; otherwise
            // the answer holds null for it.
            if (signedIn && *signedIn == a.uid) out["session"] = session(a);
        }
        if (const auto docs = body.find("documents"); docs != body.end() && docs->is_array())
            for (const auto& d : *docs) {
                if (!d.is_object() || textOf(d, "collection") != std::optional<std::string>("users")) continue;
                const auto id = textOf(d, "id");
                const auto data = d.find("data");
                // Only users imported in this call get their document stored, so a skipped user's
                // copy cannot overwrite the one already here. An entry that does not fit is passed
                // over without an error.
                if (!id || !importedUids.contains(*id) || data == d.end() || !data->is_object()) continue;
                storeDocument("users", *id, *data);
            }
        t.commit();
        out["imported"] = imported;
        out["skipped"] = skipped;
        if (!out.contains("session")) out["session"] = nullptr;
        send(res, 200, out);
    }));

    // Two captures, each without a slash. The pattern lets through more than a plain name, so the
    // handler still applies isSafeSegment.
    const std::string documents = kBase + R"(/documents/([^/]+)/([^/]+))";
    // One body serves the four verbs; the returned handler keeps its own copy of the method name.
    const auto documentRoute = [this](const std::string& method) {
        return [this, method](const Request& req, Response& res) {
            const Account a = requireAccount(req);
            const std::string collection = req.matches[1];
            const std::string id = req.matches[2];
            if (!isSafeSegment(collection) || !isSafeSegment(id))
                fail(400, "invalid-argument", "A collection and a document id are plain names");
            const Json body = method == "GET" || method == "DELETE" ? Json::object() : bodyOf(req);
            // Parsed before the permission check, because allow() looks into the changes.
            const auto changes = method == "PATCH" ? changesOf(body) : std::vector<tavirol::FieldChange>{};
            // Comes before the lookup, so a caller without permission is not told whether the
            // document exists.
            allow(a, method, collection, id, changes);
            if (method == "GET") {
                const auto doc = document(collection, id);
                if (!doc) fail(404, "not-found", "No such document");
                send(res, 200, Json{{"data", *doc}});
            } else if (method == "PUT") {
                const auto data = body.find("data");
                if (data == body.end() || !data->is_object()) fail(400, "invalid-argument", "\"data\" must be a JSON object");
                const auto merge = body.find("merge");
                const bool merging = merge != body.end() && merge->is_boolean() && merge->get<bool>();
                // Without "merge" the start is an empty object, so the old fields are dropped.
                // With it the stored document is the start, or an empty one if there is none.
                Json doc = merging ? document(collection, id).value_or(Json::object()) : Json::object();
                tavirol::document_ops::mergeInto(doc, *data);
                storeDocument(collection, id, doc);
                send(res, 200, Json::object());
            } else if (method == "PATCH") {
                // PATCH needs an existing document, whereas PUT creates one.
                auto doc = document(collection, id);
                if (!doc) fail(404, "not-found", "No document to update");
                tavirol::document_ops::applyChanges(*doc, changes);
                storeDocument(collection, id, *doc);
                send(res, 200, Json::object());
            } else {
                // Deleting a document that does not exist is answered with 204 as well.
                db_.prepare("DELETE FROM cloud_documents WHERE collection=? AND id=?").with(collection, id).run();
                res.status = 204;
            }
        };
    };
    http.Get(documents, route(documentRoute("GET")));
    http.Put(documents, route(documentRoute("PUT")));
    http.Patch(documents, route(documentRoute("PATCH")));
    http.Delete(documents, route(documentRoute("DELETE")));

    http.Get(kBase + "/storage/metadata", route([this](const Request& req, Response& res) {
        const std::string path = req.get_param_value("path");
        const fs::path file = objectFile(path);
        std::error_code ec;
        const auto written = fs::last_write_time(file, ec);
        // The file clock may count from another epoch, so the time is converted to the system
        // clock, giving microseconds since 1970.
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::file_clock::to_sys(written).time_since_epoch())
                                .count();
        send(res, 200, Json{{"fullPath", path}, {"name", file.filename().string()},
                            {"size", static_cast<std::int64_t>(fs::file_size(file))}, {"updatedMicros", micros}});
    }));
    http.Get(kBase + "/storage/download", route([this](const Request& req, Response& res) {
        const fs::path file = objectFile(req.get_param_value("path"));
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has its fail flag set without the end-of-file flag, and
        // is answered with 500 instead of an empty object.
        if (!in && !in.eof()) fail(500, "unknown", "The object cannot be read");
        res.status = 200;
        res.set_content(bytes, "application/octet-stream");
    }));

    http.Post(kBase + R"(/functions/([A-Za-z]{1,64}))", route([this](const Request& req, Response& res) {
        const Json body = bodyOf(req);
        const auto data = body.find("data");
        // A missing "data" becomes null, which the functions that need an object refuse.
        const Json result = callFunction(req, req.matches[1], data == body.end() ? Json() : *data);
        send(res, 200, Json{{"result", result}});
    }));
}

}  // namespace
}  // namespace cloud_family

// Expects claims from a token that was already verified. It looks at the uid alone and says
// nothing about expiry.
bool isRevokedToken(Db& db, const tavirol::IdentityClaims& claims) {
    return db.prepare("SELECT 1 FROM cloud_deleted_uids WHERE uid=?").with(claims.uid.toStdString()).step();
}

// Opens no transaction itself. Call it inside one, as the delete route does, or a failure between
// the steps could remove the account without marking its uid as deleted.
void eraseCloudAccount(Db& db, const std::string& uid, std::int64_t now) {
    // Old marks are cleared here, at the next deletion, not by a timer. A mark set at second 1000
    // goes once more than kDeletedUidSeconds have passed since then.
    db.prepare("DELETE FROM cloud_deleted_uids WHERE deleted_at < ?").with(now - cloud_family::kDeletedUidSeconds).run();
    db.prepare("DELETE FROM cloud_accounts WHERE uid=?").with(uid).run();  // with its tokens and codes
    db.prepare("DELETE FROM cloud_documents WHERE collection='users' AND id=?").with(uid).run();
    // A repeated deletion of the same uid renews its time instead of failing on the key.
    db.prepare("INSERT OR REPLACE INTO cloud_deleted_uids(uid, deleted_at) VALUES (?,?)").with(uid, now).run();
}

// Call it while setting up the server. db and signer are kept by reference and must outlive the
// routes; options and eraseUser are moved into the store.
void addCloudRoutes(httplib::Server& http, Db& db, const RouteGuard& wrap, const tavirol::IdentityTokenSigner& signer,
                    CloudOptions options, std::function<void(const std::string& uid)> eraseUser) {
    // The store lives as long as the routes that hold it.
    const auto store = std::make_shared<cloud_family::CloudStore>(db, signer, std::move(options), std::move(eraseUser));
    store->routes(store, http, wrap);
}

}  // namespace devbackend
