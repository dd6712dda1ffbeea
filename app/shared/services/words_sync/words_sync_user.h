#pragma once
// The user for whom the words sync works: the signed-in user's id when that user is not
// anonymous, otherwise none. Screens that decide whether an upload may start now read it
// here rather than from the whole sync engine.
#include "base/di/pod.h"

#include <QString>
#include <optional>

namespace tavirol {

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
