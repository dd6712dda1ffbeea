#pragma once
// UserPreferenceRepository: one preferences row per user id.
#include "shared/models/user_preference.h"
#include "shared/repositories/base_repository.h"

#include <optional>

namespace tavirol {

class UserPreferenceRepository : public BaseRepository<UserPreference> {
public:
    using BaseRepository::BaseRepository;

    // In a read transaction, the first row of the user, or none.
    QCoro::Task<std::optional<UserPreference>> getUserPreferences(QString userId) const;
    // In one write transaction: deletes every row of the record's user, then puts the
    // record (a record made by copyWith is a new row with a new id). Gives the stored record.
    QCoro::Task<UserPreference> updateUserPreferences(UserPreference record) const;
};

}  // namespace tavirol
