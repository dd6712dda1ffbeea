#pragma once
// A session source whose user the test sets: nobody, an anonymous user or a signed-in one.
#include "core/navigation/session.h"

namespace tavirol::test {

class FakeSessionSource final : public SessionSource {
public:
    std::optional<SessionUser> user;

    std::optional<SessionUser> currentUser() const override { return user; }

    void signOut() { user.reset(); }
    void signInAnonymously(const QString& uid = QStringLiteral("anon-1")) { user = SessionUser{uid, true, std::nullopt}; }
    void signIn(const QString& uid = QStringLiteral("user-1"), std::optional<QString> photoUrl = std::nullopt) {
        user = SessionUser{uid, false, std::move(photoUrl)};
    }
};

}  // namespace tavirol::test
