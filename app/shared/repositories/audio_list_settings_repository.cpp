/*
 * Reads and writes the listening settings of whoever is signed in. Both methods work out the owner
 * id from the session and look the record up by it, so a save replaces the record that a read
 * would have returned.
 */
#include "shared/repositories/audio_list_settings_repository.h"

#include "base/session/current_user.h"

namespace tavirol {

namespace {
// A missing uid and an empty one give the same id, so signed-out use shares one record.
QString settingsOwnerId() {
    const auto uid = currentUserPod().uid();
    return uid && !uid->isEmpty() ? *uid : QStringLiteral("Unknown");
}
}  // namespace

QCoro::Task<std::optional<AudioListSettings>> AudioListSettingsRepository::getSettings() const {
    auto db = co_await database();
    co_return db->collection<AudioListSettings>().filter(AudioListSettingsQuery::userIdEqualTo(settingsOwnerId())).findFirst();
}

QCoro::Task<std::int64_t> AudioListSettingsRepository::saveSettings(AudioListSettings settings) const {
    auto db = co_await database();
    const QString owner = settingsOwnerId();
    co_return db->writeTxn([&] {
        auto collection = db->collection<AudioListSettings>();
        // Looked up inside the write so that two saves in a row cannot both insert.
        const auto stored = collection.filter(AudioListSettingsQuery::userIdEqualTo(owner)).findFirst();
        // The id passed in by the caller is dropped.
        settings.id = stored ? stored->id : kUnsavedRecordId;
        settings.userId = owner;
        return collection.put(settings);
    });
}

}  // namespace tavirol
