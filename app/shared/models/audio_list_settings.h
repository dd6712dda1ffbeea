#pragma once
// A user's listening settings (collection "AudioListSettings"): which texts of a term an
// audio list speaks, how often each item is repeated, the pause between spoken items and a
// signature of the settings and voices as last saved. Every field is optional; the
// settings logic supplies the starting values. At most one record per user.
#include "shared/models/record_id.h"
#include "services/isar/isar_query.h"
#include "services/isar/isar_schema.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavirol {

struct AudioListSettings {
    std::int64_t id = kUnsavedRecordId;
    std::optional<double> pauseDuration;         // "pauseDuration": seconds
    std::optional<bool> playExample;             // "playExample"
    std::optional<bool> playTerm;                // "playTerm"
    std::optional<bool> playTranslation;         // "playTranslation"
    std::optional<std::int64_t> repetitionCount;  // "repetitionCount"
    std::optional<QString> settingsConfig;        // "settingsConfig": the signature
    std::optional<QString> userId;                // "userId"

    static const isar::CollectionSchema<AudioListSettings>& isarSchema();
    bool operator==(const AudioListSettings&) const = default;
};

namespace AudioListSettingsQuery {
isar::Condition userIdEqualTo(const QString& userId);
}  // namespace AudioListSettingsQuery

}  // namespace tavirol
