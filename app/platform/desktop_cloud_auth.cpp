/*
 * Keeps accounts in memory and mirrors them to two JSON files, users.json and session.json, so
 * sign-in works without a server. The public calls first make sure load() has run, then check or
 * change a record in users_ and finish through switchTo() or announceChange(), which save before
 * they emit signals. The signed-in state is just currentUid_, looked up in users_ on demand.
 * Loading has to come before a change, because save() rewrites both files from memory. idToken()
 * signs tokens for the current user and keeps the last one until it is near expiry or the session
 * changes.
 */
#include "platform/desktop_cloud_auth.h"

#include "base/time/clock.h"
#include "shared/utils/constant_time.h"
#include "platform/cloud_common.h"
#include "platform/identity_token.h"
#include "services/file_system/file_system_service.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUuid>

namespace tavirol {

const Pod<CloudAuth> cloudAuthPod;
const Pod<GoogleSignInClient> googleSignInClientPod;

// The co_return after the throw is never reached, but it makes the function a coroutine. The error
// therefore travels in the task and surfaces where the task is awaited; without it the throw would
// leave the call itself.
QCoro::Task<std::optional<GoogleAccount>> UnavailableGoogleSignIn::signIn() {
    throw PlatformError(QStringLiteral("not-available"), kNotAvailableOnDevice);
    co_return std::nullopt;
}

// Having no account is a normal answer here, so a silent attempt at startup gets nullopt where
// signIn() gives an error.
QCoro::Task<std::optional<GoogleAccount>> UnavailableGoogleSignIn::signInSilently() { co_return std::nullopt; }

// Default for services that do not override it. As in signIn() above, the unreachable co_return
// keeps the error inside the task.
QCoro::Task<void> CloudAuth::confirmPasswordReset(QString, QString) {
    throw CloudError(QStringLiteral("operation-not-allowed"), kNotAvailableOnDevice);
    co_return;
}

namespace {

// Compared in idToken() with the seconds a token has left, so a caller that is handed a kept token
// has more than this much time to use it.
constexpr std::int64_t kTokenRenewBeforeSeconds = 5 * 60;
constexpr int kMinPasswordLength = 6;

// Lookup form of an address: " A@B " and "a@b" both give "a@b", so they count as one account. Both
// stored and typed addresses must pass through here before they are compared.
QString emailKeyOf(const QString& email) { return email.trimmed().toLower(); }

// A rough shape check on an emailKeyOf() result: exactly one '@', with something on both sides,
// and no space. "a@b" passes; "@b" fails because the '@' is at 0, "a@" because it is the last
// character, and "a@b@c" because the first and last '@' differ.
bool looksLikeEmail(const QString& key) {
    const auto at = key.indexOf(QLatin1Char('@'));
    return at > 0 && at == key.lastIndexOf(QLatin1Char('@')) && at < key.size() - 1 && !key.contains(QLatin1Char(' '));
}

QByteArray randomBytes(int n) {
    QByteArray bytes(n, '\0');
    // bounded(256) gives 0 to 255, so each byte value can occur. system() draws from the operating
    // system's generator, which suits salts better than a seeded sequence.
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// Whole seconds, the fraction dropped by the integer division. The time comes from clockPod, so a
// replaced clock moves token expiry as well.
std::int64_t nowSeconds() { return clockPod().now().micros / Instant::kMicrosPerSecond; }

// An unset text is written as JSON null, which keeps it distinct from an empty string when
// readOptionalText() reads it back.
Json optionalText(const std::optional<QString>& t) { return t ? Json(t->toStdString()) : Json(); }
// A missing member, null and a value of another type all give nullopt, so a damaged field does not
// stop the load.
std::optional<QString> readOptionalText(const Json& j, const char* key) {
    const Json* v = json::member(j, key);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

// Replaces the file as a whole: QSaveFile writes to a temporary file and renames it over the
// target in commit(), so a failure part-way leaves the previous content in place. Throws
// CloudError if the file cannot be opened or committed.
void writePrivateFile(const QString& path, const Json& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The folder is closed to other users before anything is written into it; the owner needs the
    // execute bit to enter it.
    QFile::setPermissions(QFileInfo(path).absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CloudError(QStringLiteral("internal-error"), QStringLiteral("cannot write the identity store"));
    // Set on the temporary file before the text goes in, so the content is not first written under
    // wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = content.dump(2);
    file.write(text.data(), qint64(text.size()));
    // commit() also fails when an earlier write() did, so this one check covers the result of the
    // write above.
    if (!file.commit()) throw CloudError(QStringLiteral("internal-error"), QStringLiteral("cannot write the identity store"));
}

// Gives nullopt both for a file that cannot be opened and for text that is not JSON. The last
// argument of parse() turns exceptions off, so bad text comes back as a discarded value.
std::optional<Json> readJsonFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    Json j = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

CloudError notAvailable() { return CloudError(QStringLiteral("operation-not-allowed"), kNotAvailableOnDevice); }

}  // namespace

DesktopCloudAuth::DesktopCloudAuth(std::function<QString()> folder, int iterations)
    : folderFn_(std::move(folder)), iterations_(iterations) {}

// Asks the function on each call and stores no result; load() and save() therefore depend on it
// giving the same folder each time.
QString DesktopCloudAuth::folder() const {
    if (folderFn_) return folderFn_();
    return cloud_files::cloudFolder() + QStringLiteral("/identity");
}

// The result is 32 bytes, the output size of SHA-256. The same password, salt and iteration count
// give the same digest, which is what checkCredential() relies on.
QByteArray DesktopCloudAuth::passwordDigest(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

// Reads the files once, on first use; it is const because currentUser() needs it, hence the
// mutable members. Entries that are not objects or have no uid are skipped, and other missing
// fields keep their defaults. If two entries share a uid, the later one wins.
void DesktopCloudAuth::load() const {
    if (loaded_) return;
    // Set before reading, so a missing or unreadable file is not tried again on later calls.
    loaded_ = true;
    const QString dir = folder();
    if (const auto users = readJsonFile(dir + QStringLiteral("/users.json")); users && users->is_array()) {
        for (const Json& j : *users) {
            if (!j.is_object()) continue;
            StoredUser s;
            s.user.uid = readOptionalText(j, "uid").value_or(QString());
            if (s.user.uid.isEmpty()) continue;
            const Json* anon = json::member(j, "anonymous");
            s.user.isAnonymous = anon && anon->is_boolean() && anon->get<bool>();
            s.user.email = readOptionalText(j, "email");
            s.user.displayName = readOptionalText(j, "displayName");
            s.user.photoUrl = readOptionalText(j, "photoUrl");
            if (const Json* p = json::member(j, "providers"); p && p->is_array())
                for (const Json& id : *p)
                    if (id.is_string()) s.user.providerIds.append(QString::fromStdString(id.get<std::string>()));
            if (const Json* c = json::member(j, "createdAtMicros"); c && c->is_number_integer())
                s.user.creationTime = Instant::fromMicros(c->get<std::int64_t>());
            // The key is derived again from the address and not stored, so the two cannot disagree
            // after a load.
            s.emailKey = s.user.email ? emailKeyOf(*s.user.email) : QString();
            s.salt = QByteArray::fromBase64(readOptionalText(j, "salt").value_or(QString()).toLatin1());
            s.digest = QByteArray::fromBase64(readOptionalText(j, "digest").value_or(QString()).toLatin1());
            if (const Json* it = json::member(j, "iterations"); it && it->is_number_integer()) s.iterations = it->get<int>();
            users_[s.user.uid] = std::move(s);
        }
    }
    if (const auto session = readJsonFile(dir + QStringLiteral("/session.json")); session && session->is_object()) {
        const auto uid = readOptionalText(*session, "uid");
        // A session that names an unknown user is ignored, and the application then starts signed
        // out.
        if (uid && users_.contains(*uid)) currentUid_ = uid;
    }
}

// Writes the whole state, not a difference. A CloudError from either file passes on to the caller,
// with the change already made in memory.
void DesktopCloudAuth::save() const {
    Json users = Json::array();
    for (const auto& [uid, s] : users_) {
        Json j = Json::object();
        j["uid"] = uid.toStdString();
        j["anonymous"] = s.user.isAnonymous;
        j["email"] = optionalText(s.user.email);
        j["displayName"] = optionalText(s.user.displayName);
        j["photoUrl"] = optionalText(s.user.photoUrl);
        Json providers = Json::array();
        for (const auto& p : s.user.providerIds) providers.push_back(p.toStdString());
        j["providers"] = providers;
        if (s.user.creationTime) j["createdAtMicros"] = s.user.creationTime->micros;
        // Only users with a password get these three fields. The digest can be checked only
        // together with its own salt and iteration count, so they are written as a set.
        if (!s.digest.isEmpty()) {
            j["salt"] = s.salt.toBase64().toStdString();
            j["digest"] = s.digest.toBase64().toStdString();
            j["iterations"] = s.iterations;
        }
        users.push_back(std::move(j));
    }
    const QString dir = folder();
    // Users go first. If the second write does not happen after a new account is made, the session
    // still names the previous user; after a deletion it names a missing uid, which load()
    // ignores.
    writePrivateFile(dir + QStringLiteral("/users.json"), users);
    Json session = Json::object();
    session["uid"] = currentUid_ ? Json(currentUid_->toStdString()) : Json();
    writePrivateFile(dir + QStringLiteral("/session.json"), session);
}

// Gives a copy, so callers cannot change the stored record and do not see later changes in it.
std::optional<CloudUser> DesktopCloudAuth::currentUser() const {
    load();
    if (!currentUid_) return std::nullopt;
    const auto it = users_.find(*currentUid_);
    if (it == users_.end()) return std::nullopt;
    return it->second.user;
}

// A linear search over all users. Anonymous users have an empty key and are skipped, so an empty
// argument matches nobody. The pointer refers into users_ and stays valid until that user is
// erased, since std::map does not move its elements.
DesktopCloudAuth::StoredUser* DesktopCloudAuth::findByEmail(const QString& emailKey) {
    load();
    for (auto& [uid, s] : users_)
        if (!s.emailKey.isEmpty() && s.emailKey == emailKey) return &s;
    return nullptr;
}

DesktopCloudAuth::StoredUser* DesktopCloudAuth::findByUid(const QString& uid) {
    load();
    const auto it = users_.find(uid);
    return it == users_.end() ? nullptr : &it->second;
}

// Changes nothing, so it serves sign-in, plain verification and re-authentication alike. An
// account without a digest has no password to check and is reported like an unknown address.
DesktopCloudAuth::StoredUser& DesktopCloudAuth::checkCredential(const QString& email, const QString& password) {
    StoredUser* s = findByEmail(emailKeyOf(email));
    if (!s || s->digest.isEmpty()) throw CloudError(QStringLiteral("user-not-found"), QStringLiteral("no user for this address"));
    // Uses the record's own iteration count, not iterations_, so passwords set under another count
    // still match.
    if (!sameBytesInConstantTime(passwordDigest(password, s->salt, s->iterations), s->digest))
        throw CloudError(QStringLiteral("wrong-password"), QStringLiteral("the password does not match"));
    return *s;
}

// Only fills the record; the caller has to save it. A fresh salt each time means that the same
// password set twice gives different digests.
void DesktopCloudAuth::setPassword(StoredUser& stored, const QString& password) const {
    stored.salt = randomBytes(16);
    stored.iterations = iterations_;
    stored.digest = passwordDigest(password, stored.salt, stored.iterations);
}

// The one place where the signed-in user changes. Listeners run after the save, so what they read
// is already on disk. Signing in again as the same user emits only userChanged, while going from
// one uid to another, or to none, emits authStateChanged first.
void DesktopCloudAuth::switchTo(std::optional<QString> uid) {
    const bool idChanged = currentUid_ != uid;
    currentUid_ = std::move(uid);
    // The token carries the old user's uid, so it must not outlive the switch.
    token_.reset();
    save();
    const auto user = currentUser();
    if (idChanged) emit authStateChanged(user);
    emit userChanged(user);
}

// For changes to the record of a user who stays signed in: authStateChanged is not emitted and the
// token is left alone, so a change that affects its claims has to reset it first, as
// linkWithEmail() does.
void DesktopCloudAuth::announceChange() {
    save();
    emit userChanged(currentUser());
}

QCoro::Task<CloudUser> DesktopCloudAuth::signInAnonymously() {
    // Without this, the save in switchTo() would write only the new user over the accounts already
    // in the file.
    load();
    StoredUser s;
    // Id128 is the form of 32 hexadecimal digits without braces or dashes.
    s.user.uid = QUuid::createUuid().toString(QUuid::Id128);
    s.user.isAnonymous = true;
    s.user.creationTime = clockPod().now();
    const QString uid = s.user.uid;
    users_[uid] = std::move(s);
    switchTo(uid);
    co_return *currentUser();
}

QCoro::Task<AuthResult> DesktopCloudAuth::signInWithEmail(QString email, QString password) {
    const QString uid = checkCredential(email, password).user.uid;
    switchTo(uid);
    co_return AuthResult{*currentUser(), false};
}

QCoro::Task<void> DesktopCloudAuth::verifyEmailCredential(QString email, QString password) {
    checkCredential(email, password);
    co_return;
}

// The checks run before anything is stored, so a refused call leaves the accounts and the session
// as they were. findByEmail() also does the loading that must come before the insert.
QCoro::Task<AuthResult> DesktopCloudAuth::createUserWithEmail(QString email, QString password) {
    const QString key = emailKeyOf(email);
    if (!looksLikeEmail(key)) throw CloudError(QStringLiteral("invalid-email"), QStringLiteral("the address is not valid"));
    if (password.size() < kMinPasswordLength) throw CloudError(QStringLiteral("weak-password"), QStringLiteral("the password is too short"));
    if (findByEmail(key)) throw CloudError(QStringLiteral("email-already-in-use"), QStringLiteral("the address has an account"));
    StoredUser s;
    s.user.uid = QUuid::createUuid().toString(QUuid::Id128);
    // The address keeps its letter case for display and mail; only the key is in lower case.
    s.user.email = email.trimmed();
    s.user.providerIds = {provider_ids::kPassword};
    s.user.creationTime = clockPod().now();
    s.emailKey = key;
    setPassword(s, password);
    const QString uid = s.user.uid;
    users_[uid] = std::move(s);
    switchTo(uid);
    co_return AuthResult{*currentUser(), true};
}

// Turns the current user into a password user under the same uid, so data filed under that uid
// stays reachable. Current sign-in and provider are checked first, then address, password length
// and duplicates, all before the record is touched.
QCoro::Task<AuthResult> DesktopCloudAuth::linkWithEmail(QString email, QString password) {
    load();
    StoredUser* current = currentUid_ ? findByUid(*currentUid_) : nullptr;
    if (!current) throw CloudError(QStringLiteral("no-current-user"), QStringLiteral("nobody is signed in"));
    if (current->user.providerIds.contains(provider_ids::kPassword))
        throw CloudError(QStringLiteral("provider-already-linked"), QStringLiteral("an e-mail is linked already"));
    const QString key = emailKeyOf(email);
    if (!looksLikeEmail(key)) throw CloudError(QStringLiteral("invalid-email"), QStringLiteral("the address is not valid"));
    if (password.size() < kMinPasswordLength) throw CloudError(QStringLiteral("weak-password"), QStringLiteral("the password is too short"));
    if (findByEmail(key)) throw CloudError(QStringLiteral("email-already-in-use"), QStringLiteral("the address has an account"));
    current->user.isAnonymous = false;
    current->user.email = email.trimmed();
    current->user.providerIds.append(provider_ids::kPassword);
    current->emailKey = key;
    setPassword(*current, password);
    // A token issued earlier still says the user is anonymous; dropping it makes the next
    // idToken() sign new claims.
    token_.reset();
    announceChange();
    co_return AuthResult{*currentUser(), false};
}

QCoro::Task<void> DesktopCloudAuth::reauthenticateWithEmail(QString email, QString password) {
    load();
    if (!currentUid_) throw CloudError(QStringLiteral("no-current-user"), QStringLiteral("nobody is signed in"));
    const StoredUser& s = checkCredential(email, password);
    // A correct password is not enough: it has to belong to the signed-in user, otherwise another
    // account on this device could confirm the action.
    if (s.user.uid != *currentUid_) throw CloudError(QStringLiteral("user-mismatch"), QStringLiteral("the credential is another user's"));
    co_return;
}

QCoro::Task<AuthResult> DesktopCloudAuth::signInWithProvider(QString, QString, QString) {
    throw notAvailable();
    co_return AuthResult{};
}

QCoro::Task<AuthResult> DesktopCloudAuth::linkWithProvider(QString, QString, QString) {
    throw notAvailable();
    co_return AuthResult{};
}

QCoro::Task<void> DesktopCloudAuth::verifyProviderCredential(QString, QString, QString) {
    throw notAvailable();
    co_return;
}

QCoro::Task<void> DesktopCloudAuth::reauthenticateWithProvider(QString, QString, QString) {
    throw notAvailable();
    co_return;
}

QCoro::Task<AuthResult> DesktopCloudAuth::signInWithCustomToken(QString) {
    throw notAvailable();
    co_return AuthResult{};
}

// An absent argument leaves the field as it is, so a name can change without the photo. An empty
// string is a value and replaces the old text.
QCoro::Task<void> DesktopCloudAuth::updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl) {
    load();
    StoredUser* current = currentUid_ ? findByUid(*currentUid_) : nullptr;
    if (!current) throw CloudError(QStringLiteral("no-current-user"), QStringLiteral("nobody is signed in"));
    if (displayName) current->user.displayName = displayName;
    if (photoUrl) current->user.photoUrl = photoUrl;
    announceChange();
    co_return;
}

QCoro::Task<void> DesktopCloudAuth::reload() { co_return; }

// Gives nullopt when nobody is signed in. Otherwise it returns the kept token or signs a new one
// with the key file, which is created if needed.
QCoro::Task<std::optional<QString>> DesktopCloudAuth::idToken(bool forceRefresh) {
    const auto user = currentUser();
    if (!user) co_return std::nullopt;
    const std::int64_t now = nowSeconds();
    // With an expiry at 1000, at time 600 there are 400 seconds left and the token is kept; at 700
    // exactly 300 are left, which is not more than the limit, so a new one is signed.
    if (!forceRefresh && token_ && tokenExpiresAt_ - now > kTokenRenewBeforeSeconds) {
        std::optional<QString> kept = token_;
        co_return kept;
    }
    const IdentityTokenSigner signer(IdentityTokenSigner::loadOrCreateKey(
        IdentityTokenSigner::keyFileIn(fileSystemServicePod().appSupportDirectory())));
    tokenExpiresAt_ = now + IdentityTokenSigner::kDefaultLifetimeSeconds;
    token_ = signer.issue(IdentityClaims{user->uid, user->isAnonymous, now, tokenExpiresAt_});
    std::optional<QString> issued = token_;
    co_return issued;
}

QCoro::Task<void> DesktopCloudAuth::sendPasswordResetEmail(QString email) {
    const StoredUser* s = findByEmail(emailKeyOf(email));
    if (s) {
        Json mail = Json::object();
        mail["kind"] = "password_reset";
        // The address as stored in the account, not as typed in the request.
        mail["to"] = s->user.email.value_or(QString()).toStdString();
        mail["at"] = cloud_files::isoUtc(clockPod().now()).toStdString();
        mail["code"] = QUuid::createUuid().toString(QUuid::Id128).toStdString();
        cloud_files::appendJsonLine(cloud_files::cloudFolder() + QStringLiteral("/outbox.jsonl"), mail);
    }
    co_return;
}

QCoro::Task<void> DesktopCloudAuth::deleteCurrentUser() {
    load();
    if (!currentUid_) throw CloudError(QStringLiteral("no-current-user"), QStringLiteral("nobody is signed in"));
    // Erased before switchTo(), whose save then writes both files without the user.
    users_.erase(*currentUid_);
    switchTo(std::nullopt);
    co_return;
}

QCoro::Task<void> DesktopCloudAuth::signOut() {
    // Loads first even though it only clears the session, because switchTo() saves the user list
    // as well.
    load();
    switchTo(std::nullopt);
    co_return;
}

}  // namespace tavirol
