/*
 * Reads, replaces and clears the stored profile. Only the read turns a failure into an empty
 * result; the two writes let the exception reach the caller.
 */
#include "shared/repositories/profile_repository.h"

namespace tavirol {

QCoro::Task<std::optional<Profile>> ProfileRepository::getCurrentProfile() const {
    std::optional<Profile> out;
    // Opening the database is inside the try, so its failure also reads as no profile.
    try {
        auto db = co_await database();
        out = db->collection<Profile>().where().findFirst();
    } catch (const std::exception&) {
        out.reset();
    }
    co_return out;
}

QCoro::Task<void> ProfileRepository::updateProfile(Profile profile) const {
    auto db = co_await database();
    db->writeTxn([&] { db->collection<Profile>().put(profile); });
}

QCoro::Task<void> ProfileRepository::deleteProfile() const {
    auto db = co_await database();
    db->writeTxn([&] { db->collection<Profile>().clear(); });
}

}  // namespace tavirol
