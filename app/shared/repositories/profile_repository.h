#pragma once
// ProfileRepository: the local copy of the signed-in user's profile. The record has the
// fixed id 0, so the collection holds at most one row.
#include "shared/models/profile.h"
#include "shared/repositories/base_repository.h"

#include <optional>

namespace tavirol {

class ProfileRepository : public BaseRepository<Profile> {
public:
    using BaseRepository::BaseRepository;

    // The first profile row; none when there is none or the read fails.
    QCoro::Task<std::optional<Profile>> getCurrentProfile() const;
    // Puts the profile in one write transaction.
    QCoro::Task<void> updateProfile(Profile profile) const;
    // Removes every profile row in one write transaction.
    QCoro::Task<void> deleteProfile() const;
};

}  // namespace tavirol
