#pragma once
// The desktop's identity service: a client of the cloud backend's accounts, so that every
// home on the machine signs in to the same accounts.
//
// - The home keeps one file, "session.json" of its identity folder (mode 0600): the
//   signed-in uid, its refresh token and the user's last known profile, so that a restart
//   finds the same user even while the backend is down. Passwords, other accounts and ID
//   tokens are never written here; ID tokens are kept in memory until they have less than
//   five minutes left or a renewal is forced; requests that need a new one at once share one
//   renewal.
// - Without a backend, requests fail with "network-request-failed" and the signed-in user
//   stays; the next request goes through again.
// - A refresh that the backend refuses because the account is gone (or its session ended)
//   signs the home out.
// - The accounts and user documents this home kept before ("users.json" of the identity
//   folder, "<documents>/users/<uid>.json") go to the backend once, before the first
//   request that needs it: the signed-in user stays signed in, and the old files are
//   removed once the backend has them.
// - Apple, Google and custom-token sign-in fail: "not available on this device".
// - Nothing here logs an address, a password or a token.
#include "platform/cloud_auth.h"
#include "services/firebase/cloud_backend_client.h"
#include "services/logger/logger_service.h"

#include <functional>
#include <memory>

namespace tavirol {

class CloudBackendAuth final : public CloudAuth {
    Q_OBJECT
public:
    // `folder`: the identity folder (default "<support>/cloud/identity"); `legacyDocuments`:
    // the documents this home kept before (default "<support>/cloud/firestore").
    explicit CloudBackendAuth(std::shared_ptr<CloudBackendClient> backend, std::function<QString()> folder = {},
                              std::function<QString()> legacyDocuments = {});

    std::optional<CloudUser> currentUser() const override;

    QCoro::Task<CloudUser> signInAnonymously() override;
    QCoro::Task<AuthResult> signInWithEmail(QString email, QString password) override;
    QCoro::Task<void> verifyEmailCredential(QString email, QString password) override;
    QCoro::Task<AuthResult> createUserWithEmail(QString email, QString password) override;
    QCoro::Task<AuthResult> linkWithEmail(QString email, QString password) override;
    QCoro::Task<void> reauthenticateWithEmail(QString email, QString password) override;
    QCoro::Task<AuthResult> signInWithProvider(QString providerId, QString idToken, QString accessToken) override;
    QCoro::Task<AuthResult> linkWithProvider(QString providerId, QString idToken, QString accessToken) override;
    QCoro::Task<void> verifyProviderCredential(QString providerId, QString idToken, QString accessToken) override;
    QCoro::Task<void> reauthenticateWithProvider(QString providerId, QString idToken, QString accessToken) override;
    QCoro::Task<AuthResult> signInWithCustomToken(QString token) override;
    QCoro::Task<void> updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl) override;
    QCoro::Task<void> reload() override;
    QCoro::Task<std::optional<QString>> idToken(bool forceRefresh) override;
    QCoro::Task<void> sendPasswordResetEmail(QString email) override;
    QCoro::Task<void> confirmPasswordReset(QString code, QString newPassword) override;
    QCoro::Task<void> deleteCurrentUser() override;
    QCoro::Task<void> signOut() override;

signals:
    // The move of the home's own accounts, and a renewal of the ID token, ended.
    void migrationSettled();
    void refreshSettled();

private:
    void load() const;
    void saveSession() const;
    QString folder() const;
    QString legacyDocumentsFolder() const;
    // Sends an identity request (network failures: "network-request-failed").
    QCoro::Task<Json> send(QByteArray method, QString path, std::optional<Json> body, std::optional<QString> token = {});
    // Takes a session answer ({"uid", "id_token", "refresh_token", "user"}) as the signed-in one.
    void adopt(const Json& answer);
    // Signs `user` in (or nobody out) with its session, saves it and tells the listeners.
    void switchTo(std::optional<CloudUser> user, QString refreshToken, std::optional<QString> token = std::nullopt,
                  std::int64_t tokenExpiresAt = 0);
    QCoro::Task<void> migrateIfPending();
    QCoro::Task<QString> requireToken();

    std::shared_ptr<CloudBackendClient> backend_;
    std::function<QString()> folderFn_;
    std::function<QString()> legacyDocumentsFn_;
    mutable bool loaded_ = false;
    mutable std::optional<CloudUser> user_;
    mutable QString refreshToken_;
    // The accounts of the files this home kept before are still to go to the backend.
    mutable bool legacyPending_ = false;
    bool migrating_ = false;
    bool refreshing_ = false;
    std::optional<QString> token_;
    std::int64_t tokenExpiresAt_ = 0;
    DevLogger log_{QStringLiteral("cloud_backend_auth")};
};

}  // namespace tavirol
