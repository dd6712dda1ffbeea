/*
 * Keeps a user's preferences to one row by clearing the user's rows before each put, so a record
 * with a new id takes the old row's place.
 */
#include "shared/repositories/user_preference_repository.h"

namespace tavirol {

QCoro::Task<std::optional<UserPreference>> UserPreferenceRepository::getUserPreferences(QString userId) const {
    auto db = co_await database();
    co_return db->readTxn([&] {
        return db->collection<UserPreference>().filter(UserPreferenceQuery::userIdEqualTo(userId)).findFirst();
    });
}

QCoro::Task<UserPreference> UserPreferenceRepository::updateUserPreferences(UserPreference record) const {
    auto db = co_await database();
    db->writeTxn([&] {
        auto rows = db->collection<UserPreference>();
        // A record without a uid clears the rows of an empty user id.
        rows.filter(UserPreferenceQuery::userIdEqualTo(record.uid.value_or(QString()))).deleteAll();
        rows.put(record);
    });
    co_return record;
}

}  // namespace tavirol
