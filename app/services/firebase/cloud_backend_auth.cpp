/*
 * Turns sign-in, profile and token calls into requests to the backend's accounts and keeps the
 * resulting session in memory and on disk. A sign-in first lets migrateIfPending finish, then goes
 * through send, and adopt unpacks the answer into switchTo, which changes the session fields,
 * saves them and emits the signals. Requests for the signed-in user get their token from idToken,
 * which renews it through the same adopt path. The methods are coroutines sharing user_,
 * refreshToken_ and token_, so another call may change these during a co_await; code that resumes
 * has to look at them again before relying on them.
 */
#include "services/firebase/cloud_backend_auth.h"

#include "base/time/clock.h"
#include "platform/cloud_common.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

namespace tavirol {

namespace {

// A token counts as usable only while more than these 300 seconds remain. One that expires at
// second 4600 is still handed out at 4299 (301 left) and renewed from 4300 on (300 left).
constexpr std::int64_t kTokenRenewBeforeSeconds = 5 * 60;
// Given to the client in send as the code for network failures and compared in idToken to tell an
// unreachable backend from a refusal. Both places must use the same value, or an outage would sign
// the user out.
const QString kNetwork = QStringLiteral("network-request-failed");

std::int64_t nowSeconds() { return clockPod().now().micros / Instant::kMicrosPerSecond; }

// A missing key, a null and a value of another type all give nullopt, so callers can read files
// and answers without a type exception from get.
std::optional<QString> textAt(const Json& j, const char* key) {
    const Json* v = json::member(j, key);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

// An absent text is written as JSON null, which textAt reads back as nullopt, so optional profile
// fields survive a save and a load.
Json optionalText(const std::optional<QString>& t) { return t ? Json(t->toStdString()) : Json(); }

// Reads users from backend answers, the saved session and the old users file alike. Nothing here
// fails: a missing uid becomes an empty string, which load rejects for a saved session, and an
// "anonymous" that is not a boolean counts as false.
CloudUser userFrom(const Json& j) {
    CloudUser u;
    u.uid = textAt(j, "uid").value_or(QString());
    const Json* anon = json::member(j, "anonymous");
    u.isAnonymous = anon && anon->is_boolean() && anon->get<bool>();
    u.email = textAt(j, "email");
    u.displayName = textAt(j, "displayName");
    u.photoUrl = textAt(j, "photoUrl");
    if (const Json* p = json::member(j, "providers"); p && p->is_array())
        for (const Json& id : *p)
            if (id.is_string()) u.providerIds.append(QString::fromStdString(id.get<std::string>()));
    if (const Json* c = json::member(j, "createdAtMicros"); c && c->is_number_integer())
        u.creationTime = Instant::fromMicros(c->get<std::int64_t>());
    return u;
}

// The counterpart of userFrom: the keys and types must match what that reads, or a field is lost
// at the next start. An unknown creation time is left out instead of written as null.
Json userJson(const CloudUser& u) {
    Json j = Json::object();
    j["uid"] = u.uid.toStdString();
    j["anonymous"] = u.isAnonymous;
    j["email"] = optionalText(u.email);
    j["displayName"] = optionalText(u.displayName);
    j["photoUrl"] = optionalText(u.photoUrl);
    Json providers = Json::array();
    for (const auto& p : u.providerIds) providers.push_back(p.toStdString());
    j["providers"] = providers;
    if (u.creationTime) j["createdAtMicros"] = u.creationTime->micros;
    return j;
}

// A file that can't be opened and one that isn't valid JSON both give nullopt. The last parse
// argument turns exceptions off, so broken text comes back as a discarded value; callers still
// have to check whether they got an object or an array.
std::optional<Json> readJsonFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    Json j = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves
// the previous session file intact. An earlier write error also makes commit return false, which
// is why the result of write isn't checked by itself.
void writePrivateFile(const QString& path, const Json& content) {
    const QString dir = QFileInfo(path).absolutePath();
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CloudError(QStringLiteral("internal-error"), QStringLiteral("cannot write the session"));
    // Set before the content is written, so that the refresh token is not put into a file with
    // wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = content.dump(2);
    file.write(text.data(), qint64(text.size()));
    if (!file.commit()) throw CloudError(QStringLiteral("internal-error"), QStringLiteral("cannot write the session"));
}

CloudError notAvailable() { return CloudError(QStringLiteral("operation-not-allowed"), kNotAvailableOnDevice); }
CloudError nobody() { return CloudError(QStringLiteral("no-current-user"), QStringLiteral("nobody is signed in")); }

Json credential(const QString& email, const QString& password) {
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    return body;
}

}  // namespace

CloudBackendAuth::CloudBackendAuth(std::shared_ptr<CloudBackendClient> backend, std::function<QString()> folder,
                                   std::function<QString()> legacyDocuments)
    : backend_(std::move(backend)), folderFn_(std::move(folder)), legacyDocumentsFn_(std::move(legacyDocuments)) {}

// Asked again at each use, not stored: a folder function that changes its answer moves later reads
// and writes, though load reads the session only once.
QString CloudBackendAuth::folder() const {
    if (folderFn_) return folderFn_();
    return cloud_files::cloudFolder() + QStringLiteral("/identity");
}

QString CloudBackendAuth::legacyDocumentsFolder() const {
    if (legacyDocumentsFn_) return legacyDocumentsFn_();
    return cloud_files::cloudFolder() + QStringLiteral("/firestore");
}

// Runs once per object, at first use, and is const because currentUser needs it; hence the mutable
// fields. The flag is set before reading, so a missing or unusable file means nobody is signed in
// and is not tried again.
void CloudBackendAuth::load() const {
    if (loaded_) return;
    loaded_ = true;
    const QString dir = folder();
    const auto session = readJsonFile(dir + QStringLiteral("/session.json"));
    if (QFileInfo::exists(dir + QStringLiteral("/users.json"))) {
        // The files of the home's own identity store: its signed-in user until they are moved.
        legacyPending_ = true;
        const auto uid = session ? textAt(*session, "uid") : std::nullopt;
        if (const auto users = readJsonFile(dir + QStringLiteral("/users.json")); uid && users && users->is_array())
            for (const Json& j : *users)
                if (j.is_object() && textAt(j, "uid") == uid) user_ = userFrom(j);
        // Only the user is known at this point and refreshToken_ stays empty. Requests that need a
        // token must therefore wait for migrateIfPending, which brings a real session.
        return;
    }
    if (!session || !session->is_object()) return;
    const auto refresh = textAt(*session, "refresh_token");
    const Json* user = json::member(*session, "user");
    if (!refresh || refresh->isEmpty() || !user || !user->is_object()) return;
    CloudUser u = userFrom(*user);
    // The uid is stored twice, at the top level and inside the user. A session where the two
    // differ, or where either is missing, is ignored as a whole.
    if (u.uid.isEmpty() || textAt(*session, "uid") != u.uid) return;
    user_ = std::move(u);
    refreshToken_ = *refresh;
}

// With nobody signed in, only a null uid is written, which also takes the old refresh token off
// the disk.
void CloudBackendAuth::saveSession() const {
    Json session = Json::object();
    session["uid"] = user_ ? Json(user_->uid.toStdString()) : Json();
    if (user_) {
        session["refresh_token"] = refreshToken_.toStdString();
        session["user"] = userJson(*user_);
    }
    writePrivateFile(folder() + QStringLiteral("/session.json"), session);
}

std::optional<CloudUser> CloudBackendAuth::currentUser() const {
    load();
    return user_;
}

// The parameters are taken by value because the coroutine can outlive the caller's arguments while
// it waits. Without a token the request goes out unauthenticated, as for sign-in and token
// renewal.
QCoro::Task<Json> CloudBackendAuth::send(QByteArray method, QString path, std::optional<Json> body,
                                         std::optional<QString> token) {
    CloudBackendClient::Call call{.method = std::move(method), .path = QStringLiteral("/accounts/") + path,
                                  .body = std::move(body), .idToken = std::move(token), .networkCode = kNetwork};
    auto t = backend_->send(std::move(call));
    Json answer = co_await t;
    co_return answer;
}

void CloudBackendAuth::switchTo(std::optional<CloudUser> user, QString refreshToken, std::optional<QString> token,
                                std::int64_t tokenExpiresAt) {
    // Needed before the change: it gives the true previous uid for the comparison below, and it
    // keeps a later first load from overwriting the new user with the file's.
    load();
    const std::optional<QString> before = user_ ? std::optional(user_->uid) : std::nullopt;
    const std::optional<QString> after = user ? std::optional(user->uid) : std::nullopt;
    user_ = std::move(user);
    refreshToken_ = std::move(refreshToken);
    token_ = std::move(token);
    tokenExpiresAt_ = tokenExpiresAt;
    saveSession();
    // Memory and file are already up to date here, so a listener that calls currentUser sees the
    // new state. A profile change or token renewal keeps the uid and emits only userChanged; going
    // from uid "a" to "b", or to nobody, emits both.
    if (before != after) emit authStateChanged(user_);
    emit userChanged(user_);
}

void CloudBackendAuth::adopt(const Json& answer) {
    const Json* user = json::member(answer, "user");
    const auto idToken = textAt(answer, "id_token");
    const auto refresh = textAt(answer, "refresh_token");
    // Checked before anything is changed, so an incomplete answer throws and leaves the present
    // session as it was.
    if (!user || !user->is_object() || !idToken || !refresh)
        throw CloudError(QStringLiteral("internal-error"), QStringLiteral("the backend's session answer is incomplete"));
    const Json* expiresIn = json::member(answer, "expires_in");
    // Without an integer "expires_in" the token is taken to last an hour. With 3600 received at
    // second 1000, the expiry becomes 4600.
    const std::int64_t lifetime = expiresIn && expiresIn->is_number_integer() ? expiresIn->get<std::int64_t>() : 3600;
    switchTo(userFrom(*user), *refresh, idToken, nowSeconds() + lifetime);
}

// Must not call idToken or requireToken: they wait for this method, which would then wait for
// itself. The import request is therefore sent without a token.
QCoro::Task<void> CloudBackendAuth::migrateIfPending() {
    load();
    while (migrating_) co_await qCoro(this, &CloudBackendAuth::migrationSettled);
    // Tested after the wait, because the move that just ended may have done the work. If it
    // failed, the flag is still set and the next waiter tries again.
    if (!legacyPending_) co_return;
    migrating_ = true;
    // Runs on success and on an exception alike, so waiters are not left hanging. The flag is
    // cleared before the signal because a resumed waiter tests it at once.
    struct Settle {
        CloudBackendAuth* self;
        ~Settle() {
            self->migrating_ = false;
            emit self->migrationSettled();
        }
    } settle{this};
    const QString dir = folder();
    const auto users = readJsonFile(dir + QStringLiteral("/users.json"));
    const auto session = readJsonFile(dir + QStringLiteral("/session.json"));
    const auto signedIn = session ? textAt(*session, "uid") : std::nullopt;
    Json body = Json::object();
    body["users"] = users && users->is_array() ? *users : Json::array();
    Json documents = Json::array();
    QStringList documentFiles;
    for (const Json& u : body["users"]) {
        const auto uid = textAt(u, "uid");
        // The uid becomes part of a file name, so one that isn't a single path segment gets no
        // document lookup. Its account is still sent, since body["users"] holds the whole list.
        if (!uid || !cloud_files::isSinglePathSegment(*uid)) continue;
        const QString file = legacyDocumentsFolder() + QStringLiteral("/users/") + *uid + QStringLiteral(".json");
        if (const auto doc = readJsonFile(file); doc && doc->is_object()) {
            Json d = Json::object();
            d["collection"] = "users";
            d["id"] = uid->toStdString();
            d["data"] = *doc;
            documents.push_back(std::move(d));
        }
        documentFiles.append(file);
    }
    body["documents"] = std::move(documents);
    body["signed_in"] = signedIn ? Json(signedIn->toStdString()) : Json();
    auto t = send("POST", QStringLiteral("import"), std::move(body));
    // A failed request throws here, before any file is removed and with legacyPending_ still set,
    // so the next call that needs the move starts it again from the same files.
    const Json answer = co_await t;
    const Json* imported = json::member(answer, "imported");
    const Json* skipped = json::member(answer, "skipped");
    log_.info(QStringLiteral("This home's accounts moved to the cloud backend: ") +
              QString::number(imported && imported->is_array() ? imported->size() : 0) + QStringLiteral(" taken, ") +
              QString::number(skipped && skipped->is_array() ? skipped->size() : 0) +
              QStringLiteral(" already there and skipped"));
    // The backend has them now: the home's own copies go (the passwords' digests with them).
    QFile::remove(dir + QStringLiteral("/users.json"));
    for (const auto& f : documentFiles) QFile::remove(f);
    legacyPending_ = false;
    const Json* sessionAnswer = json::member(answer, "session");
    if (sessionAnswer && sessionAnswer->is_object()) {
        adopt(*sessionAnswer);
    } else {
        if (user_) log_.warning(QStringLiteral("The signed-in user of this home was already at the backend: signed out"));
        // Also reached when nobody was signed in; it rewrites session.json in the present form
        // with a null uid.
        switchTo(std::nullopt, QString());
    }
}

// Turns idToken's empty result into "no-current-user", for callers that can't go on without a
// token. That includes a session which the backend refused during the renewal.
QCoro::Task<QString> CloudBackendAuth::requireToken() {
    auto t = idToken(false);
    const std::optional<QString> token = co_await t;
    if (!token) throw nobody();
    co_return *token;
}

QCoro::Task<CloudUser> CloudBackendAuth::signInAnonymously() {
    auto m = migrateIfPending();
    co_await m;
    auto t = send("POST", QStringLiteral("anonymous"), Json::object());
    const Json answer = co_await t;
    adopt(answer);
    CloudUser user = *user_;
    co_return user;
}

QCoro::Task<AuthResult> CloudBackendAuth::signInWithEmail(QString email, QString password) {
    auto m = migrateIfPending();
    co_await m;
    auto t = send("POST", QStringLiteral("sign-in"), credential(email, password));
    const Json answer = co_await t;
    adopt(answer);
    co_return AuthResult{*user_, false};
}

// Uses the sign-in request only as a check: a wrong credential throws from the co_await, and the
// session in a good answer is dropped, so the signed-in user doesn't change.
QCoro::Task<void> CloudBackendAuth::verifyEmailCredential(QString email, QString password) {
    auto m = migrateIfPending();
    co_await m;
    auto t = send("POST", QStringLiteral("sign-in"), credential(email, password));
    co_await t;
}

QCoro::Task<AuthResult> CloudBackendAuth::createUserWithEmail(QString email, QString password) {
    auto m = migrateIfPending();
    co_await m;
    auto t = send("POST", QStringLiteral("sign-up"), credential(email, password));
    const Json answer = co_await t;
    adopt(answer);
    co_return AuthResult{*user_, true};
}

QCoro::Task<AuthResult> CloudBackendAuth::linkWithEmail(QString email, QString password) {
    auto m = migrateIfPending();
    co_await m;
    // Checked after the migration, which can itself sign the user out.
    if (!currentUser()) throw nobody();
    auto tok = requireToken();
    const QString token = co_await tok;
    auto t = send("POST", QStringLiteral("link"), credential(email, password), token);
    const Json answer = co_await t;
    adopt(answer);
    co_return AuthResult{*user_, false};
}

QCoro::Task<void> CloudBackendAuth::reauthenticateWithEmail(QString email, QString password) {
    auto m = migrateIfPending();
    co_await m;
    // A copy taken before the request, so the answer is compared with the user who was signed in
    // when the call was made, even if that changes meanwhile.
    const auto current = currentUser();
    if (!current) throw nobody();
    auto t = send("POST", QStringLiteral("sign-in"), credential(email, password));
    const Json answer = co_await t;
    // An answer without a uid counts as a mismatch too. The new tokens in the answer are not
    // adopted; the existing session goes on.
    if (textAt(answer, "uid") != current->uid)
        throw CloudError(QStringLiteral("user-mismatch"), QStringLiteral("the credential is another user's"));
}

QCoro::Task<AuthResult> CloudBackendAuth::signInWithProvider(QString, QString, QString) {
    throw notAvailable();
    // Not reached, but a co_return makes this function a coroutine. The exception is thus kept in
    // the task and appears at the caller's co_await, as with the other sign-in methods, instead of
    // at the call itself. The same holds for the four methods below.
    co_return AuthResult{};
}

QCoro::Task<AuthResult> CloudBackendAuth::linkWithProvider(QString, QString, QString) {
    throw notAvailable();
    co_return AuthResult{};
}

QCoro::Task<void> CloudBackendAuth::verifyProviderCredential(QString, QString, QString) {
    throw notAvailable();
    co_return;
}

QCoro::Task<void> CloudBackendAuth::reauthenticateWithProvider(QString, QString, QString) {
    throw notAvailable();
    co_return;
}

QCoro::Task<AuthResult> CloudBackendAuth::signInWithCustomToken(QString) {
    throw notAvailable();
    co_return AuthResult{};
}

QCoro::Task<void> CloudBackendAuth::updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl) {
    if (!currentUser()) throw nobody();
    auto tok = requireToken();
    const QString token = co_await tok;
    Json body = Json::object();
    // Only the fields that were given go into the request, so an absent one is not mentioned at
    // all, while an empty string is sent as such.
    if (displayName) body["displayName"] = displayName->toStdString();
    if (photoUrl) body["photoUrl"] = photoUrl->toStdString();
    auto t = send("POST", QStringLiteral("profile"), std::move(body), token);
    const Json answer = co_await t;
    const Json* user = json::member(answer, "user");
    // The user may have signed out or changed during the request; an answer for another uid is
    // then dropped. The tokens are read from the fields now, after the wait, so a renewal that
    // happened in between is kept.
    if (user && user->is_object() && user_ && userFrom(*user).uid == user_->uid)
        switchTo(userFrom(*user), refreshToken_, token_, tokenExpiresAt_);
}

QCoro::Task<void> CloudBackendAuth::reload() {
    // With nobody signed in this ends quietly, unlike updateProfile. A session that is refused
    // while getting the token still throws from requireToken.
    if (!currentUser()) co_return;
    auto tok = requireToken();
    const QString token = co_await tok;
    auto t = send("GET", QStringLiteral("profile"), std::nullopt, token);
    const Json answer = co_await t;
    const Json* user = json::member(answer, "user");
    if (user && user->is_object() && user_ && userFrom(*user).uid == user_->uid)
        switchTo(userFrom(*user), refreshToken_, token_, tokenExpiresAt_);
}

QCoro::Task<std::optional<QString>> CloudBackendAuth::idToken(bool forceRefresh) {
    auto m = migrateIfPending();
    co_await m;
    if (!currentUser()) co_return std::nullopt;
    // One renewal at a time: the requests that start together share it.
    bool waited = false;
    while (refreshing_) {
        waited = true;
        co_await qCoro(this, &CloudBackendAuth::refreshSettled);
    }
    // Asked again because the renewal waited for may have signed the home out.
    if (!currentUser()) co_return std::nullopt;
    // A forced call that had to wait accepts the token now held. If two requests both force a
    // renewal, the first performs it and the second takes its result instead of sending another.
    if ((!forceRefresh || waited) && token_ && tokenExpiresAt_ - nowSeconds() > kTokenRenewBeforeSeconds) {
        std::optional<QString> kept = token_;
        co_return kept;
    }
    refreshing_ = true;
    // Clears the flag on each way out, including the rethrown network failure and the early
    // returns, and does so before waking the waiters, which would otherwise go back to waiting.
    struct Settle {
        CloudBackendAuth* self;
        ~Settle() {
            self->refreshing_ = false;
            emit self->refreshSettled();
        }
    } settle{this};
    // Remembered so that the answer can be matched to the session it was asked for.
    const QString refresh = refreshToken_;
    Json body = Json::object();
    body["refresh_token"] = refresh.toStdString();
    std::optional<QString> refusal;
    std::optional<Json> answer;
    try {
        auto t = send("POST", QStringLiteral("token"), std::move(body));
        answer = co_await t;
    } catch (const CloudError& e) {
        // A network failure says nothing about the session, so it goes to the caller and the user
        // stays signed in. A CloudError with any other code is treated as a refusal and ends in a
        // sign-out below.
        if (e.code() == kNetwork) throw;
        refusal = e.code();
    }
    // Another sign-in or a sign-out came first: this answer is no longer the home's.
    if (refreshToken_ != refresh || !user_) co_return std::nullopt;
    if (refusal) {
        // The account is gone or its session ended: the home signs out.
        log_.warning(QStringLiteral("The cloud backend ended this session (") + *refusal + QStringLiteral("): signed out"));
        switchTo(std::nullopt, QString());
        co_return std::nullopt;
    }
    adopt(*answer);
    std::optional<QString> issued = token_;
    co_return issued;
}

// Works with nobody signed in: no token is sent and the current session is left alone, here and in
// confirmPasswordReset.
QCoro::Task<void> CloudBackendAuth::sendPasswordResetEmail(QString email) {
    Json body = Json::object();
    body["email"] = email.toStdString();
    auto t = send("POST", QStringLiteral("password-reset"), std::move(body));
    co_await t;
}

QCoro::Task<void> CloudBackendAuth::confirmPasswordReset(QString code, QString newPassword) {
    Json body = Json::object();
    body["code"] = code.toStdString();
    body["password"] = newPassword.toStdString();
    auto t = send("POST", QStringLiteral("password-reset/confirm"), std::move(body));
    co_await t;
}

QCoro::Task<void> CloudBackendAuth::deleteCurrentUser() {
    auto m = migrateIfPending();
    co_await m;
    if (!currentUser()) throw nobody();
    auto tok = requireToken();
    QString token = co_await tok;
    // C++ doesn't allow co_await inside a catch block, so the refusal is noted here and the second
    // attempt is made after it.
    std::optional<QString> refused;
    try {
        auto t = send("DELETE", QStringLiteral("me"), std::nullopt, token);
        co_await t;
    } catch (const CloudError& e) {
        if (!isRefusedToken(e.code())) throw;
        refused = e.code();
    }
    if (refused) {
        // The kept token was refused: once more with a new one.
        auto again = idToken(true);
        const std::optional<QString> fresh = co_await again;
        // The forced renewal can find that the session has ended, in which case idToken has
        // already signed the home out.
        if (!fresh) throw nobody();
        auto t = send("DELETE", QStringLiteral("me"), std::nullopt, *fresh);
        co_await t;
    }
    // Reached only once the backend has accepted the deletion; a failure before this throws and
    // keeps the user signed in. A second refused token is not retried.
    switchTo(std::nullopt, QString());
}

// Works offline, as it changes only this home's session and sends nothing. If the old accounts
// have not been moved yet, they stay pending, and the null uid saved here makes the later import
// name nobody as signed in.
QCoro::Task<void> CloudBackendAuth::signOut() {
    load();
    switchTo(std::nullopt, QString());
    co_return;
}

}  // namespace tavirol
