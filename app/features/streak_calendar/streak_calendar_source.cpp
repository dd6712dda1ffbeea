/*
 * Gathers four streak providers behind one object. Each provider's change signal is passed on as
 * the single changed signal, which doesn't say which of them moved. The getters keep no copy and
 * ask the provider at the moment of the call.
 */
#include "features/streak_calendar/streak_calendar_source.h"

namespace tavirol {

const Pod<StreakCalendarSource> streakCalendarSourcePod([] { return std::make_shared<PodStreakCalendarSource>(); });

PodStreakCalendarSource::PodStreakCalendarSource()
    : studied_(studiedDaysPod.get()),
      freezes_(streakFreezeServicePod.get()),
      current_(currentStreakPod.get()),
      previous_(previousLongestStreakPod.get()) {
    connect(studied_.get(), &StudiedDays::changed, this, &StreakCalendarSource::changed);
    connect(freezes_.get(), &StreakFreezeService::changed, this, &StreakCalendarSource::changed);
    connect(current_.get(), &CurrentStreakValue::changed, this, &StreakCalendarSource::changed);
    connect(previous_.get(), &PreviousLongestStreak::changed, this, &StreakCalendarSource::changed);
}

std::optional<DaySet> PodStreakCalendarSource::studiedDays() const { return studied_->value(); }
StreakFreezeState PodStreakCalendarSource::freezeState() const { return freezes_->state(); }
// A provider without a value reads as length 0, so callers can do arithmetic on the result without
// testing for data first.
std::int64_t PodStreakCalendarSource::currentStreak() const {
    return current_->value() ? current_->value()->length : 0;
}
std::int64_t PodStreakCalendarSource::previousBest() const {
    return previous_->value() ? previous_->value()->length : 0;
}

}  // namespace tavirol
