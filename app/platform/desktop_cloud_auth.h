#pragma once
// An identity service of one home: anonymous and e-mail users kept in
// "cloud/identity/users.json" of the support folder, the signed-in user's id in
// "cloud/identity/session.json" (so a restart finds the same user), both 0600. The desktop
// now signs in at the development backend (CloudBackendAuth, which moves these files there
// once); this one stands in where a test wants the accounts in the process.
//
// - Passwords are kept only as salted PBKDF2-HMAC-SHA256 digests (16 random bytes of salt
//   per password; the iteration count is stored with each digest) and compared in constant
//   time.
// - ID tokens are the signed tokens of identity_token.h (the key file of the support
//   folder; a development backend started with `--key` on that file accepts them); a token
//   is kept until it has less than five minutes left or a renewal is forced.
// - Password-reset mails are appended to "cloud/outbox.jsonl" (for known addresses only;
//   the answer is the same either way, so the address book cannot be probed).
// - Apple, Google and custom-token sign-in fail: "not available on this device".
// - Nothing here logs an address, a password or a token.
#include "platform/cloud_auth.h"

#include <QByteArray>
#include <QJsonObject>
#include <functional>
#include <map>

namespace tavirol {

class DesktopCloudAuth final : public CloudAuth {
    Q_OBJECT
public:
    static constexpr int kDefaultIterations = 120000;

    // `folder`: where the two files live (default: "<support>/cloud/identity", asked on
    // first use); `iterations`: PBKDF2 rounds for new digests.
    explicit DesktopCloudAuth(std::function<QString()> folder = {}, int iterations = kDefaultIterations);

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
    QCoro::Task<void> deleteCurrentUser() override;
    QCoro::Task<void> signOut() override;

    // The stored password digest: PBKDF2-HMAC-SHA256 of the password with the salt.
    static QByteArray passwordDigest(const QString& password, const QByteArray& salt, int iterations);

private:
    struct StoredUser {
        CloudUser user;
        QString emailKey;  // the address trimmed and in lower case; empty for anonymous users
        QByteArray salt;
        QByteArray digest;
        int iterations = 0;
    };

    void load() const;
    void save() const;
    QString folder() const;
    StoredUser* findByEmail(const QString& emailKey);
    StoredUser* findByUid(const QString& uid);
    // Throws CloudError as a sign-in would; gives the matching user.
    StoredUser& checkCredential(const QString& email, const QString& password);
    void setPassword(StoredUser& stored, const QString& password) const;
    void switchTo(std::optional<QString> uid);
    void announceChange();

    std::function<QString()> folderFn_;
    int iterations_;
    mutable bool loaded_ = false;
    mutable std::map<QString, StoredUser> users_;  // by uid
    mutable std::optional<QString> currentUid_;
    std::optional<QString> token_;
    std::int64_t tokenExpiresAt_ = 0;
};

}  // namespace tavirol
