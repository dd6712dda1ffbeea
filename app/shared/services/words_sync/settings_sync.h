#pragma once
// SettingsSync: a fixed set of the user's settings kept equal on all devices through the
// backend. Each setting is one JSON value read from, and written back to, the service that
// owns it (SyncedSettingDefinition). Per user and setting a stored row (SyncedSetting) keeps
// the value last seen and whether it still has to be sent. Conflicts go to the later change
// (equal times: the backend's), key by key for the settings kept so; the mergeable setting
// takes the union of both sides. A local change is stamped when it is seen
// (localChangeSeen), not when a later pass sends it.
#include "api/user_terms/user_terms_api.h"
#include "shared/models/synced_setting.h"
#include "shared/repositories/base_repository.h"
#include "shared/services/shared_run.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// A setting's current value; none when its owner cannot tell it now (not loaded, another
// user's preferences, no interface yet). JSON null is a value.
using SyncedSettingValue = std::optional<Json>;

struct SyncedSettingDefinition {
    QString name;
    std::function<QCoro::Task<SyncedSettingValue>(QString userId)> read;
    // Parts of the wrong shape are ignored by the writer.
    std::function<QCoro::Task<void>(QString userId, Json value)> write;
    Json defaultValue = nullptr;
    bool mergeable = false;  // an array of texts that merges by union
    // An object whose keys merge one by one: a key changed on one device keeps that
    // change; changed on both, the later change wins.
    bool keyed = false;
};

class SettingsSyncRepository : public BaseRepository<SyncedSetting> {
public:
    using BaseRepository::BaseRepository;
    // All rows of the user, in the order read.
    QCoro::Task<std::vector<SyncedSetting>> settings(QString userId) const;
    // Writes the rows in one transaction; nothing for none.
    QCoro::Task<void> saveStates(std::vector<SyncedSetting> rows) const;
};

class SettingsSync {
public:
    static constexpr int kBatch = 50;
    using LastAnsweredAt = std::function<QCoro::Task<std::optional<Instant>>(QString userId)>;

    SettingsSync(std::shared_ptr<UserTermsApi> api, LastAnsweredAt lastAnsweredAt,
                 std::vector<SyncedSettingDefinition> definitions);

    // Sends up to 50 pending settings in one request and takes the backend's verdicts.
    // True when the push went through to the end.
    QCoro::Task<bool> push(QString userId, std::function<bool()> takeRequest, std::function<bool()> isCurrent);
    // Takes the settings of one downloaded page. A value whose owner cannot take it now
    // waits in its row and is taken at a later notice.
    QCoro::Task<void> applyDownloaded(QString userId, std::vector<UserSetting> settings);
    // An owner reported a change of a setting now: the next notice stamps the changes it
    // finds with this time (the earliest one reported since the last notice).
    void localChangeSeen();
    // Stores the local values that changed (pending, with their change times), online or
    // not.
    QCoro::Task<void> noticeLocalChanges(QString userId);

    // JSON text without white space, object keys sorted by UTF-16 code units, integers
    // without and reals with a decimal point.
    static QString canonical(const Json& value);
    // 2000-01-02 00:00 UTC: the time that stands in wherever one is missing.
    static Instant firstSyncTime();

private:
    struct Rows {
        std::vector<SyncedSetting> rows;
        std::map<QString, std::size_t> byName;  // the last row of a name wins
        SyncedSetting* find(const QString& name) {
            const auto it = byName.find(name);
            return it == byName.end() ? nullptr : &rows[it->second];
        }
        void add(SyncedSetting row) {
            byName[row.name] = rows.size();
            rows.push_back(std::move(row));
        }
    };
    const SyncedSettingDefinition* definition(const QString& name) const;
    // One operation on the rows at a time: a notice started by a change report waits for a
    // push or a download under way, and the other way round.
    class Turn;
    QCoro::Task<std::shared_ptr<Turn>> takeTurn();
    QCoro::Task<Rows> noticeChanges(QString userId);
    // Applies one backend value to the row; whether the row changed.
    static QCoro::Task<bool> writtenAndKept(const SyncedSettingDefinition* def, QString userId, Json value,
                                          SyncedSetting* row);
    QCoro::Task<bool> take(QString userId, const SyncedSettingDefinition* def, SyncedSetting* row, UserSetting remote);

    std::shared_ptr<UserTermsApi> api_;
    LastAnsweredAt lastAnsweredAt_;
    std::vector<SyncedSettingDefinition> definitions_;
    SettingsSyncRepository repo_;
    std::optional<Instant> changeSeenAt_;
    bool busy_ = false;
    std::shared_ptr<SharedRun> idle_ = std::make_shared<SharedRun>();
};

}  // namespace tavirol
