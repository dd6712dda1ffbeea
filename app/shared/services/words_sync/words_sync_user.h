#pragma once
// The user for whom the words sync works: the signed-in user's id when that user is not
// anonymous, otherwise none. Screens that decide whether an upload may start now read it
// here rather than from the whole sync engine.
#include "base/di/pod.h"
#include "base/session/current_user.h"

#include <QString>
#include <optional>

namespace tavirol {

// Whose data is synchronised for a signed-in user: the user's id unless the user is
// anonymous; none for nobody and for an anonymous user.
std::optional<QString> accountUserIdOf(const std::optional<SignedInUser>& user);

// A state of the signed-in user as its source reports it: still loading, failed, or a value
// (a loading or failed state may still carry the last value).
struct SignedInUserState {
    std::optional<SignedInUser> value;
    bool hasValue = true;  // false: loading or failed without a value
};

// The account user id after a state: the previous id while the state has no value, else
// accountUserIdOf of its value.
std::optional<QString> accountUserIdAfter(const SignedInUserState& state, const std::optional<QString>& previous);

class WordsSyncUser {
public:
    virtual ~WordsSyncUser() = default;
    virtual std::optional<QString> syncUserId() const = 0;
};

// Follows the signed-in user (currentUserPod).
class SignedInWordsSyncUser final : public WordsSyncUser {
public:
    std::optional<QString> syncUserId() const override;
};

extern const Pod<WordsSyncUser> wordsSyncUserPod;

}  // namespace tavirol
