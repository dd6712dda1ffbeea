#pragma once
// What the streak views follow: the studied days (none while they load), the freeze state
// and the lengths of the current and the longest earlier streak. The process instance
// reads the streak providers; tests put a fake in streakCalendarSourcePod.
#include "base/di/pod.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/streak_freeze_service.h"

#include <QObject>
#include <optional>

namespace tavirol {

class StreakCalendarSource : public QObject {
    Q_OBJECT
public:
    virtual std::optional<DaySet> studiedDays() const = 0;
    virtual StreakFreezeState freezeState() const = 0;
    // 0 without data.
    virtual std::int64_t currentStreak() const = 0;
    virtual std::int64_t previousBest() const = 0;

signals:
    void changed();
};

// Over studiedDaysPod, streakFreezeServicePod, currentStreakPod and previousLongestStreakPod.
class PodStreakCalendarSource final : public StreakCalendarSource {
public:
    PodStreakCalendarSource();
    std::optional<DaySet> studiedDays() const override;
    StreakFreezeState freezeState() const override;
    std::int64_t currentStreak() const override;
    std::int64_t previousBest() const override;

private:
    std::shared_ptr<StudiedDays> studied_;
    std::shared_ptr<StreakFreezeService> freezes_;
    std::shared_ptr<CurrentStreakValue> current_;
    std::shared_ptr<PreviousLongestStreak> previous_;
};

extern const Pod<StreakCalendarSource> streakCalendarSourcePod;

}  // namespace tavirol
