/*
 * Keeps one signed-in user and a map of e-mail accounts, and answers sign-in calls from them
 * without a network. An operation that reports itself does so through enter, which counts the call
 * and may throw, before it reads or changes anything. E-mail credentials are then compared by
 * check, and a new state of the user goes through setUser, which stores it and emits the signals.
 * Since the operations are coroutines, an error thrown inside one reaches the caller when it
 * awaits the task.
 */
#pragma once
// A fake of the identity service's sign-in side: users in memory, e-mail credentials as
// plain pairs, a request count per operation, failures with a code on demand, and an
// optional wait inside the anonymous sign-in (to make two calls overlap).
#include "platform/cloud_auth.h"

#include <QCoroTimer>
#include <QMap>
#include <map>

namespace tavirol::test {

class FakeCloudAuth final : public CloudAuth {
    Q_OBJECT
public:
    std::optional<CloudUser> user;
    std::map<QString, std::pair<QString, CloudUser>> accounts;  // e-mail -> password, user
    // The keys here and in failCodes are the strings given to enter. They equal the method names,
    // except that a forced token request goes under "idToken(force)" and so can be counted and
    // failed apart from a plain one.
    QMap<QString, int> calls;                                   // operation -> count
    QMap<QString, QString> failCodes;                           // operation -> CloudError code
    int anonymousDelayMs = 0;
    // One counter serves anonymous, e-mail and provider users, so numbers are not reused between
    // them: an anonymous sign-in followed by a registration gives "anon-1" and "user-2".
    int nextId = 1;
    int tokenVersion = 0;

    std::optional<CloudUser> currentUser() const override { return user; }

    void addAccount(const QString& email, const QString& password, const QString& uid) {
        accounts[email] = {password, CloudUser{.uid = uid, .isAnonymous = false, .email = email, .providerIds = {provider_ids::kPassword}}};
    }
    void setUser(std::optional<CloudUser> u) {
        // The presence test is needed besides the uid test because an absent user is compared as
        // an empty uid, which would equal a present user whose uid is empty.
        const bool idChanged = (user ? user->uid : QString()) != (u ? u->uid : QString()) || user.has_value() != u.has_value();
        user = std::move(u);
        // The user is stored before either signal, so a slot that calls currentUser sees the new
        // state. Linking or a profile change keeps the uid and emits userChanged alone.
        if (idChanged) emit authStateChanged(user);
        emit userChanged(user);
    }

    QCoro::Task<CloudUser> signInAnonymously() override {
        enter("signInAnonymously");
        if (anonymousDelayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(anonymousDelayMs));
        // The number is taken after the wait. Two overlapping calls therefore create two users,
        // "anon-1" and "anon-2", and the one that finishes last stays signed in.
        CloudUser u{.uid = QStringLiteral("anon-%1").arg(nextId++), .isAnonymous = true};
        setUser(u);
        co_return u;
    }
    QCoro::Task<AuthResult> signInWithEmail(QString email, QString password) override {
        enter("signInWithEmail");
        // A wrong pair throws here, before setUser, so a failed sign-in leaves the present user in
        // place and emits nothing.
        const CloudUser u = check(email, password);
        setUser(u);
        co_return AuthResult{u, false};
    }
    QCoro::Task<void> verifyEmailCredential(QString email, QString password) override {
        enter("verifyEmailCredential");
        // Only the exception matters. The account found is dropped and the signed-in user does not
        // change.
        check(email, password);
        co_return;
    }
    QCoro::Task<AuthResult> createUserWithEmail(QString email, QString password) override {
        enter("createUserWithEmail");
        if (accounts.contains(email)) throw CloudError(QStringLiteral("email-already-in-use"), QStringLiteral("taken"));
        addAccount(email, password, QStringLiteral("user-%1").arg(nextId++));
        setUser(accounts[email].second);
        co_return AuthResult{*user, true};
    }
    QCoro::Task<AuthResult> linkWithEmail(QString email, QString password) override {
        enter("linkWithEmail");
        if (!user) throw CloudError(QStringLiteral("no-current-user"), QStringLiteral("nobody"));
        if (accounts.contains(email)) throw CloudError(QStringLiteral("email-already-in-use"), QStringLiteral("taken"));
        // Linking works on a copy that keeps the uid, so user "anon-1" is still "anon-1"
        // afterwards and a later signInWithEmail with the new pair returns that same uid. Both
        // refusals come before this point and leave user and accounts untouched.
        CloudUser linked = *user;
        linked.isAnonymous = false;
        linked.email = email;
        linked.providerIds.append(provider_ids::kPassword);
        accounts[email] = {password, linked};
        setUser(linked);
        co_return AuthResult{linked, false};
    }
    QCoro::Task<void> reauthenticateWithEmail(QString email, QString password) override {
        enter("reauthenticateWithEmail");
        check(email, password);
        co_return;
    }
    QCoro::Task<AuthResult> signInWithProvider(QString providerId, QString, QString) override {
        enter("signInWithProvider");
        // The uid is new on each call, even for a provider used before; a test that needs a
        // returning user has to set one itself.
        CloudUser u{.uid = QStringLiteral("user-%1").arg(nextId++), .providerIds = {providerId}};
        setUser(u);
        co_return AuthResult{u, true};
    }
    QCoro::Task<AuthResult> linkWithProvider(QString providerId, QString, QString) override {
        enter("linkWithProvider");
        CloudUser linked = *user;
        linked.isAnonymous = false;
        linked.providerIds.append(providerId);
        setUser(linked);
        co_return AuthResult{linked, false};
    }
    QCoro::Task<void> verifyProviderCredential(QString, QString, QString) override {
        enter("verifyProviderCredential");
        co_return;
    }
    QCoro::Task<void> reauthenticateWithProvider(QString, QString, QString) override {
        enter("reauthenticateWithProvider");
        co_return;
    }
    QCoro::Task<AuthResult> signInWithCustomToken(QString token) override {
        enter("signInWithCustomToken");
        // The uid is built from the token, so signing in again with the same token gives the same
        // user and no second authStateChanged.
        CloudUser u{.uid = QStringLiteral("token-") + token, .providerIds = {QStringLiteral("custom")}};
        setUser(u);
        co_return AuthResult{u, false};
    }
    QCoro::Task<void> updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl) override {
        enter("updateProfile");
        CloudUser u = *user;
        // An argument without a value leaves its field as it was; it does not clear it.
        if (displayName) u.displayName = displayName;
        if (photoUrl) u.photoUrl = photoUrl;
        setUser(u);
        co_return;
    }
    QCoro::Task<void> reload() override { co_return; }
    QCoro::Task<std::optional<QString>> idToken(bool forceRefresh) override {
        enter(forceRefresh ? "idToken(force)" : "idToken");
        // A signed-out request is still counted, but it returns no token and leaves tokenVersion
        // alone.
        if (!user) co_return std::nullopt;
        // Only a forced request changes the token, so a test can tell a fresh one from a repeated
        // one: "token-anon-1-0" stays the answer until a forced call gives "token-anon-1-1".
        if (forceRefresh) ++tokenVersion;
        co_return QStringLiteral("token-%1-%2").arg(user->uid).arg(tokenVersion);
    }
    QCoro::Task<void> sendPasswordResetEmail(QString) override {
        enter("sendPasswordResetEmail");
        co_return;
    }
    std::map<QString, QString> resetCodes;  // the code of a reset mail -> its account's e-mail
    QCoro::Task<void> confirmPasswordReset(QString code, QString newPassword) override {
        enter("confirmPasswordReset");
        const auto it = resetCodes.find(code);
        if (it == resetCodes.end()) throw CloudError(QStringLiteral("invalid-action-code"), QStringLiteral("no such code"));
        // The password is written before the code is erased because the iterator supplies the
        // e-mail. Erasing makes the code good for one use; a second try throws
        // invalid-action-code.
        accounts[it->second].first = newPassword;
        resetCodes.erase(it);
        co_return;
    }
    QCoro::Task<void> deleteCurrentUser() override {
        enter("deleteCurrentUser");
        // The account goes first, while user still holds the e-mail that is its key. A user
        // without an e-mail has no entry to remove.
        if (user && user->email) accounts.erase(*user->email);
        setUser(std::nullopt);
        co_return;
    }
    QCoro::Task<void> signOut() override {
        enter("signOut");
        // The account stays in the map, so the same pair can sign in again. Signing out twice
        // emits only userChanged the second time.
        setUser(std::nullopt);
        co_return;
    }

private:
    void enter(const char* op) {
        const QString name = QString::fromUtf8(op);
        // Counted before the failure is looked up, so failed calls are in the count too. A code in
        // failCodes stays in force until the test removes it.
        calls[name] += 1;
        if (failCodes.contains(name)) throw CloudError(failCodes.value(name), QStringLiteral("fake failure"));
    }
    // Returns a copy of the stored user, so callers can change it without touching the account. An
    // unknown e-mail is reported before the password is looked at.
    CloudUser check(const QString& email, const QString& password) const {
        const auto it = accounts.find(email);
        if (it == accounts.end()) throw CloudError(QStringLiteral("user-not-found"), QStringLiteral("none"));
        if (it->second.first != password) throw CloudError(QStringLiteral("wrong-password"), QStringLiteral("no"));
        return it->second.second;
    }
};

}  // namespace tavirol::test
