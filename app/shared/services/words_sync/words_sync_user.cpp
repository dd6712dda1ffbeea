/*
 * Reduces the session's user to the account id the words sync works for, or none, and offers it
 * through a pod.
 */
#include "shared/services/words_sync/words_sync_user.h"

#include "base/session/current_user.h"

namespace tavirol {

std::optional<QString> accountUserIdOf(const std::optional<SignedInUser>& user) {
    // An empty uid also counts as no account.
    if (!user || user->isAnonymous || user->uid.isEmpty()) return std::nullopt;
    return user->uid;
}

std::optional<QString> accountUserIdAfter(const SignedInUserState& state, const std::optional<QString>& previous) {
    // Keeps a reload from looking like a sign-out.
    if (!state.hasValue) return previous;
    return accountUserIdOf(state.value);
}

std::optional<QString> SignedInWordsSyncUser::syncUserId() const { return accountUserIdOf(currentUserPod().user()); }

const Pod<WordsSyncUser> wordsSyncUserPod([] { return std::make_shared<SignedInWordsSyncUser>(); });

}  // namespace tavirol
