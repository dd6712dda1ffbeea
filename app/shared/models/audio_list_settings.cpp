/*
 * Describes how a user's listening settings are stored and builds the condition that finds them by
 * user. The pause goes through its own getter and setter, while the other fields are bound
 * directly.
 */
#include "shared/models/audio_list_settings.h"

#include <cmath>

namespace tavirol {

const isar::CollectionSchema<AudioListSettings>& AudioListSettings::isarSchema() {
    // The pause setter needs both layers of the optional filled: 1.5 is kept, an empty layer gives
    // nullopt. A kept not-a-number would make a record unequal to itself under the defaulted
    // operator==.
    static const auto schema =
        isar::CollectionSchema<AudioListSettings>("AudioListSettings", &AudioListSettings::id)
            .property(
                "pauseDuration", [](const AudioListSettings& s) { return s.pauseDuration; },
                [](AudioListSettings& s, std::optional<std::optional<double>> v) {
                    // A stored not-a-number is a pause without a value.
                    s.pauseDuration = v && *v && !std::isnan(**v) ? *v : std::nullopt;
                })
            .property("playExample", &AudioListSettings::playExample)
            .property("playTerm", &AudioListSettings::playTerm)
            .property("playTranslation", &AudioListSettings::playTranslation)
            .property("repetitionCount", &AudioListSettings::repetitionCount)
            .property("settingsConfig", &AudioListSettings::settingsConfig)
            .property("userId", &AudioListSettings::userId);
    return schema;
}

namespace AudioListSettingsQuery {
isar::Condition userIdEqualTo(const QString& userId) { return isar::Condition::equalTo("userId", userId); }
}  // namespace AudioListSettingsQuery

}  // namespace tavirol
