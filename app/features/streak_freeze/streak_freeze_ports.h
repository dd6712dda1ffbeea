#pragma once
// What the streak-freeze host, its pages and its sheet use of the rest of the application,
// each behind a narrow seam so that tests put fakes in the providers:
// - StreakFreezeActions: the freeze client (switch, status, state, use, repair, buy), the
//   first value of the studied days, and the treats sync before a repair by lessons;
// - StreakFreezeSound: the freeze sound, started without waiting;
// - StreakFreezePages: the two full-screen pages, each awaited until it is closed.
#include "base/di/pod.h"
#include "shared/services/streak_freeze_planner.h"
#include "shared/services/streak_freeze_service.h"

#include <QCoroTask>
#include <QObject>
#include <optional>
#include <vector>

namespace tavirol {

class StreakFreezeActions : public QObject {
    Q_OBJECT
public:
    virtual bool isSwitchedOn() const = 0;
    virtual std::optional<StreakFreezeStatus> status() const = 0;
    virtual StreakFreezeState state() const = 0;
    virtual QCoro::Task<void> refresh() = 0;
    // The freeze client's calls; refusals arrive as StreakFreezeError.
    virtual QCoro::Task<std::vector<std::int64_t>> use(std::vector<std::int64_t> days) = 0;
    virtual QCoro::Task<std::vector<std::int64_t>> repair(std::vector<std::int64_t> days, bool byLessons) = 0;
    virtual QCoro::Task<void> buy() = 0;
    // The first value of the studied days.
    virtual QCoro::Task<DaySet> studiedDays() = 0;
    // Brings the treats owner up to date (before the backend counts lessons for a repair).
    virtual QCoro::Task<void> syncTreats() = 0;

signals:
    // The switch, the status or the state changed.
    void changed();
};

// Over streakFreezeServicePod, studiedDaysPod and treatsServiceProvider.
class ServiceStreakFreezeActions final : public StreakFreezeActions {
public:
    ServiceStreakFreezeActions();
    bool isSwitchedOn() const override;
    std::optional<StreakFreezeStatus> status() const override;
    StreakFreezeState state() const override;
    QCoro::Task<void> refresh() override;
    QCoro::Task<std::vector<std::int64_t>> use(std::vector<std::int64_t> days) override;
    QCoro::Task<std::vector<std::int64_t>> repair(std::vector<std::int64_t> days, bool byLessons) override;
    QCoro::Task<void> buy() override;
    QCoro::Task<DaySet> studiedDays() override;
    QCoro::Task<void> syncTreats() override;

private:
    std::shared_ptr<StreakFreezeService> service_;
};

extern const Pod<StreakFreezeActions> streakFreezeActionsPod;

class StreakFreezeSound {
public:
    virtual ~StreakFreezeSound() = default;
    virtual void play() = 0;
};

// Until the audio owner binds its player: the sound is noted in the log.
class LoggedStreakFreezeSound final : public StreakFreezeSound {
public:
    void play() override;
};

extern const Pod<StreakFreezeSound> streakFreezeSoundPod;

class StreakFreezePages {
public:
    virtual ~StreakFreezePages() = default;
    // "streak-freeze-saved" with the days saved now and whether a repair saved them.
    virtual QCoro::Task<void> showSaved(DaySet days, bool repaired) = 0;
    // "streak-repair" with the plan and the number of lessons to show.
    virtual QCoro::Task<void> showRepair(StreakFreezeRepair repair, std::int64_t lessons) = 0;
};

// Pushes the pages by name on the root navigator with a 350 ms fade.
class NavigationStreakFreezePages final : public StreakFreezePages {
public:
    static constexpr int kFadeMs = 350;
    QCoro::Task<void> showSaved(DaySet days, bool repaired) override;
    QCoro::Task<void> showRepair(StreakFreezeRepair repair, std::int64_t lessons) override;
};

extern const Pod<StreakFreezePages> streakFreezePagesPod;

namespace StreakFreezePageNames {
inline const QString saved = QStringLiteral("streak-freeze-saved");
inline const QString repair = QStringLiteral("streak-repair");
}  // namespace StreakFreezePageNames

// The page descriptions (shared by the first push and the replacement after a payment).
QVariantMap savedPageProperties(const DaySet& days, bool repaired);
QVariantList dayList(const std::vector<std::int64_t>& days);
DaySet daySetOf(const QVariantList& days);

}  // namespace tavirol
