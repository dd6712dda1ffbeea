#pragma once
// SyncedSetting: the sync engine's row of one synced setting of one user: the canonical
// text of the value last seen, when it changed and whether it still has to be sent. The
// row named ".first_sync" marks the user's first notice; its time is the baseline of
// values that differed from their defaults then. Stored as the collection "SyncedSetting".
#include "base/time/instant.h"
#include "services/isar/isar.h"

#include <QString>
#include <optional>

namespace tavirol {

struct SyncedSetting {
    static inline const QString kFirstSyncName = QStringLiteral(".first_sync");

    isar::Id id = isar::kAutoIncrement;
    std::optional<Instant> changedAt;  // "changedAt"
    QString name;                      // "name"
    std::optional<bool> pending;       // "pending": absent counts as false
    QString userId;                    // "userId"
    std::optional<QString> value;      // "value": canonical JSON text; absent in the marker
    // A downloaded value that the owner could not take yet, and its change time.
    std::optional<QString> waitingValue;       // "waitingValue"
    std::optional<Instant> waitingChangedAt;  // "waitingChangedAt"
    // A setting kept key by key: the canonical text of the value last agreed with the
    // backend, and the keys changed here since, as a JSON object of key to microseconds
    // since the epoch. Absent in rows of settings kept whole, and in older rows.
    std::optional<QString> baseValue;     // "baseValue"
    std::optional<QString> keyChangedAt;  // "keyChangedAt"

    bool operator==(const SyncedSetting&) const = default;
    static const isar::CollectionSchema<SyncedSetting>& isarSchema();
};

namespace SyncedSettingQuery {
isar::Condition userIdEqualTo(const QString& userId);
}

}  // namespace tavirol
