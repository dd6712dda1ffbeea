#pragma once
// Signing a user in and out of currentUserPod() in tests: nobody, an anonymous user or a
// signed-in one, as the identity layer would report them.
#include "base/session/current_user.h"

namespace tavirol::test {

inline void signIn(const QString& uid = QStringLiteral("user-1"), std::optional<QString> photoUrl = std::nullopt) {
    currentUserPod().signIn(SignedInUser{.uid = uid, .isAnonymous = false, .photoUrl = std::move(photoUrl)});
}

inline void signInAnonymously(const QString& uid = QStringLiteral("anon-1")) {
    currentUserPod().signIn(SignedInUser{.uid = uid, .isAnonymous = true});
}

inline void signOut() { currentUserPod().signOut(); }

// The signed-in user changes, its id stays: the same user with another photo.
inline void changePhoto(const QString& photoUrl) {
    auto user = currentUserPod().user();
    if (!user) return;
    user->photoUrl = photoUrl;
    currentUserPod().signIn(*user);
}

}  // namespace tavirol::test
