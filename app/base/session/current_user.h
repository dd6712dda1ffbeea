#pragma once
// CurrentUser: who is signed in, as every other part of the application reads it. The
// identity layer feeds it (signIn / signOut); navigation, the records that stamp a user
// id, the memory scheduler and the backend clients read it. Nobody is signed in until
// the identity layer says otherwise. Reads are safe from worker threads.
#include "base/di/pod.h"
#include "base/time/instant.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace tavirol {

// The cloud identity's ID token of the signed-in user.
class IdTokenSource {
public:
    virtual ~IdTokenSource() = default;
    // The user's ID token (renewed when `forceRefresh`); nothing when it has none.
    virtual QCoro::Task<std::optional<QString>> idToken(bool forceRefresh) = 0;
};

struct SignedInUser {
    QString uid;
    bool isAnonymous = false;
    std::optional<Instant> createdAt;
    std::optional<QString> photoUrl;
    // Where the user's ID token comes from; none: the user has no token.
    std::shared_ptr<IdTokenSource> idTokens;

    bool operator==(const SignedInUser&) const = default;
};

class CurrentUser : public QObject {
    Q_OBJECT
public:
    CurrentUser() = default;

    std::optional<SignedInUser> user() const;
    std::optional<QString> uid() const;
    std::optional<Instant> createdAt() const;
    bool isSignedIn() const;
    // The signed-in user's ID token; nothing when nobody is signed in or it has no source.
    QCoro::Task<std::optional<QString>> idToken(bool forceRefresh);

    // The identity layer's side.
    void signIn(SignedInUser user);
    void signOut();

signals:
    // The user (or one of its values) changed.
    void changed();

private:
    void set(std::optional<SignedInUser> user);

    mutable std::mutex mutex_;
    std::optional<SignedInUser> user_;
};

extern const Pod<CurrentUser> currentUserPod;

}  // namespace tavirol
