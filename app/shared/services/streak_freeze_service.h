#pragma once
// StreakFreezeService: the client of streak freezes. Freezes are held, used, repaired and
// bought on the backend; the service keeps only the backend's last answer for the signed-in
// user, loads it again after every change of user, and forgets it when the backend says
// the feature is off. Nothing is stored locally.
#include "api/treats/treats_api.h"
#include "api/treats/treats_config.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/services/streak_stats_calculations_service.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

struct StreakFreezeState {
    DaySet frozenDays;
    std::int64_t held = 0;
    std::int64_t maxHeld = 0;
    bool operator==(const StreakFreezeState&) const = default;
};

class StreakFreezeService : public QObject {
    Q_OBJECT

public:
    using ConfigSource = std::function<TreatsConfig()>;
    using RequestIds = std::function<QString()>;

    // Request ids default to random (version 4) UUIDs.
    StreakFreezeService(std::shared_ptr<TreatsApi> api, ConfigSource treatsConfig, RequestIds requestIds = {});

    // Treats are on and their streak-freeze switch too.
    bool isSwitchedOn() const;
    // The last answer while switched on and the backend has the feature enabled.
    std::optional<StreakFreezeStatus> status() const;
    // The frozen days (unreadable dates left out), held and maximum; empty without a status.
    StreakFreezeState state() const;
    std::optional<QString> user() const { return user_; }

    // Another user: forgets the status and the running load, notifies, and loads for a
    // signed-in user. The same user: nothing.
    void setUser(std::optional<QString> userId);
    // Loads the status (switched on and with a user; else nothing). A load already running
    // is shared by every further caller; an answer for a user who is no longer set is dropped.
    QCoro::Task<void> refresh();
    bool isLoading() const { return loadingId_ != 0; }

    // These reach the backend and give the days it froze or repaired (unreadable dates
    // left out); their failures (StreakFreezeError) reach the caller with the status unchanged.
    QCoro::Task<std::vector<std::int64_t>> use(std::vector<std::int64_t> days);
    QCoro::Task<std::vector<std::int64_t>> repair(std::vector<std::int64_t> days, bool byLessons);
    QCoro::Task<void> buy();

signals:
    void changed();
    void loadEnded();

private:
    QCoro::Task<void> load(std::uint64_t id);
    std::vector<std::int64_t> apply(const StreakFreezeChange& change);
    QString today() const;
    static std::vector<QString> localDates(const std::vector<std::int64_t>& days);

    std::shared_ptr<TreatsApi> api_;
    ConfigSource treatsConfig_;
    RequestIds requestIds_;
    std::optional<QString> user_;
    std::optional<StreakFreezeStatus> status_;
    std::uint64_t loadingId_ = 0;  // the running load, 0 for none
    std::uint64_t lastLoadId_ = 0;
    DevLogger log_{QStringLiteral("streak-freeze")};
};

// The service over the treats backend and the remote treats configuration, following the
// signed-in user (the current one first) and refreshed whenever treats are switched on or
// off (TreatsService::isEnabled).
extern const Pod<StreakFreezeService> streakFreezeServicePod;

}  // namespace tavirol
