/*
 * Works out the seven days of a streak strip and the state of each, as data for a QML view. Free
 * functions choose the dates and classify a single date, while the model supplies its bound inputs
 * and the current local time. The getters keep no results: each one reads the clock and builds its
 * day sets again.
 */
#include "shared/components/streak_calendar/streak_paw_stage.h"

#include "services/i18n/localized_dates.h"
#include "shared/extensions/date_time_x.h"
#include "shared/helpers/guarded_clock.h"

#include <QVariantMap>

namespace tavirol {

namespace StreakPawStageDays {

std::array<QDate, 7> week(QDate today, bool firstDayOfWeekGiven) {
    // On a Wednesday the shift is 2, so the strip runs from two days before today to four days
    // after; on a Sunday it is 6 and today comes last.
    const int shift = firstDayOfWeekGiven ? (today.dayOfWeek() - 1) % 7 : 0;  // Monday = 1
    std::array<QDate, 7> days;
    for (int i = 0; i < 7; ++i) days[static_cast<std::size_t>(i)] = today.addDays(i - shift);
    return days;
}

PawDayState stateOf(QDate date, const QDateTime& now, const DaySet& studied, const DaySet& frozen, bool stampToday) {
    // The studied and frozen sets hold calendar day numbers, so the date is converted to the same
    // unit before the lookups.
    const std::int64_t day = DateTimeX::calendarDayNumber(QDateTime(date, QTime(0, 0)));
    // Today is settled first, since the tests below could report a day that is still open as
    // missed. The frozen set has no say here.
    if (date == now.date()) {
        return stampToday || studied.contains(day) ? PawDayState::stampedToday : PawDayState::today;
    }
    if (QDateTime(date, QTime(0, 0)) > now) return PawDayState::ahead;
    // A day in both sets counts as studied.
    if (studied.contains(day)) return PawDayState::studied;
    if (frozen.contains(day)) return PawDayState::frozen;
    return PawDayState::missed;
}

// These strings leave the model as `state` in each day's map, so a renamed one must be changed in
// the view as well.
QString name(PawDayState state) {
    switch (state) {
        case PawDayState::studied: return QStringLiteral("studied");
        case PawDayState::frozen: return QStringLiteral("frozen");
        case PawDayState::missed: return QStringLiteral("missed");
        case PawDayState::today: return QStringLiteral("today");
        case PawDayState::stampedToday: return QStringLiteral("stampedToday");
        case PawDayState::ahead: return QStringLiteral("ahead");
    }
    return {};
}

}  // namespace StreakPawStageDays

namespace {
// The present of the strip; the system's time when the clock cannot be read.
QDateTime pawStageNow() {
    static const DevLogger log(QStringLiteral("streak_paw_stage"));
    return guardedNow(log).toLocal();
}
}  // namespace

StreakPawStageModel::StreakPawStageModel(QObject* parent) : QObject(parent) {}

DaySet StreakPawStageModel::setOf(const QVariantList& list) {
    DaySet set;
    // A variant that cannot be converted yields 0 and enters the set as day 0.
    for (const QVariant& v : list) set.insert(v.toLongLong());
    return set;
}

QVariantList StreakPawStageModel::days() const {
    // One clock reading serves the whole strip, so dates and states agree even when midnight
    // passes during the loop.
    const QDateTime now = pawStageNow();
    const DaySet studied = setOf(studiedDays_);
    const DaySet frozen = setOf(frozenDays_);
    QVariantList list;
    for (const QDate& date : StreakPawStageDays::week(now.date(), firstDayOfWeekGiven_)) {
        // Only the first letter is kept below, so weekdays can share a label, as Tuesday and
        // Thursday do in English.
        const QString weekday = LocalizedDates::formatSkeleton(date, QStringLiteral("E"));
        list.append(QVariantMap{
            {QStringLiteral("label"), weekday.left(1).toUpper()},
            {QStringLiteral("dayOfMonth"), date.day()},
            {QStringLiteral("state"),
             StreakPawStageDays::name(StreakPawStageDays::stateOf(date, now, studied, frozen, stampToday_))}});
    }
    return list;
}

// Gives 0 when no first weekday is given, otherwise the distance from Monday: 3 on a Thursday.
int StreakPawStageModel::todayIndex() const {
    const QDate today = pawStageNow().date();
    const auto week = StreakPawStageDays::week(today, firstDayOfWeekGiven_);
    for (int i = 0; i < 7; ++i) {
        if (week[static_cast<std::size_t>(i)] == today) return i;
    }
    return 0;
}

bool StreakPawStageModel::todayStamped() const {
    const QDateTime now = pawStageNow();
    // Uses the same classification as the strip, so this answer and the drawn day follow one rule.
    return StreakPawStageDays::stateOf(now.date(), now, setOf(studiedDays_), setOf(frozenDays_), stampToday_) ==
           PawDayState::stampedToday;
}

}  // namespace tavirol
