#include "shared/services/words_sync/words_sync_user.h"

#include "base/session/current_user.h"

namespace tavirol {

std::optional<QString> SignedInWordsSyncUser::syncUserId() const {
    const auto user = currentUserPod().user();
    if (!user || user->isAnonymous || user->uid.isEmpty()) return std::nullopt;
    return user->uid;
}

const Pod<WordsSyncUser> wordsSyncUserPod([] { return std::make_shared<SignedInWordsSyncUser>(); });

}  // namespace tavirol
