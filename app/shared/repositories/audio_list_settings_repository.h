#pragma once
// AudioListSettingsRepository: the signed-in user's listening settings, one record per
// user ("Unknown" when nobody is signed in).
#include "shared/models/audio_list_settings.h"
#include "shared/repositories/base_repository.h"

#include <optional>

namespace tavirol {

class AudioListSettingsRepository : public BaseRepository<AudioListSettings> {
public:
    using BaseRepository::BaseRepository;

    // The first record of the signed-in user, or none.
    QCoro::Task<std::optional<AudioListSettings>> getSettings() const;
    // Stores the record under the signed-in user; it takes the id of the user's stored
    // record, so each user keeps one. Gives its id.
    QCoro::Task<std::int64_t> saveSettings(AudioListSettings settings) const;
};

}  // namespace tavirol
