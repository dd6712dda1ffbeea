#pragma once
// The user-name providers: which back end serves the name, the uid of the profile the term
// store holds, one fetch (with retries) per profile uid, and the user name as screens
// watch it, gated by the backend-login bootstrap.
//
// - usernameSourceProvider: chosen on first use by "are_usernames_from_supabase", kept.
// - profileServiceUidProvider: bound by the composition root to the term store's profile.
// - usernameRequestProvider: per profile uid; dropped when nobody watches it, unless the
//   fetch succeeded (then kept until invalidated).
// - profileUsernameProvider: follows the signed-in user, the profile uid and the bootstrap
//   state; its value is nothing (no user or no profile), loading (backend login not done),
//   the error "Start-up bootstrap failed" (backend login failed) or the fetch's value.
#include "api/profile/username_source.h"
#include "base/di/pod.h"
#include "base/di/pod_family.h"

#include <QObject>
#include <QString>
#include <optional>

namespace tavirol {

// The uid of the profile the term store holds ("" until one is loaded).
class ProfileUidSource : public QObject {
    Q_OBJECT
public:
    virtual QString uid() const = 0;

signals:
    void uidChanged();
};

extern const Pod<ProfileUidSource> profileServiceUidProvider;
extern const Pod<UsernameSource> usernameSourceProvider;

using UsernameRequestFamily = FuturePodFamily<QString, std::optional<QString>>;
extern const UsernameRequestFamily usernameRequestProvider;

class ProfileUsername : public QObject {
    Q_OBJECT
public:
    ProfileUsername();

    ProfileUsernameGate gate() const { return gate_; }
    // Loading, a name (or nothing: the user has none) or an error text.
    FamilyValue<std::optional<QString>> value() const;

    // Computes the gate again (also on every change it follows).
    void refresh();

signals:
    void changed();

private:
    ProfileUsernameGate gate_ = ProfileUsernameGate::noUsername;
    QString profileUid_;
    FamilySubscription request_;
};

extern const Pod<ProfileUsername> profileUsernameProvider;

// Every fetched user name is fetched again when next watched.
void invalidateApiProfileProviders();
// The profile header's retry: a bootstrap that needs it is retried, then the names fetched again.
void retryProfileUsername();

// The public-deck values that depend on the signed-in user's backend profile; the decks
// subsystem binds them.
class ProfileDependentDeckCaches {
public:
    virtual ~ProfileDependentDeckCaches() = default;
    virtual void invalidateAllPublicDeckProviders() = 0;
    virtual void invalidateAllPublicDeckServiceProviders() = 0;
};

extern const Pod<ProfileDependentDeckCaches> profileDependentDeckCachesPod;

// At log-out: the user names, then the public decks and the public-deck service.
void invalidateAllProfileDependentProviders();

}  // namespace tavirol
