// The figures of the statistics over lessons and terms, with the days of lessons read at
// their own clocks, under time zones with awkward days.
#include "shared/services/learning_stats_calculations.h"

#include "shared/extensions/date_time_x.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using L = LearningStatsCalculations;
using namespace std::chrono_literals;

// Noon of 8 September 2024 in Santiago, where that day starts at 01:00.
const Instant kStatsNow = Instant::fromDateTime(QDateTime(QDate(2024, 9, 8), QTime(16, 0), QTimeZone::utc()));

// The defaults describe a new term that was remembered, so a test can write {{1}} when only the
// term matters.
struct Answer {
    std::int64_t termId;
    bool isNew = true;
    LearningSessionWordOutcome outcome = LearningSessionWordOutcome::remember;
};

// A lesson at local noon `daysAgo` days before today's local date, with its device offset.
FlashcardsSession lessonOn(std::int64_t daysAgo, std::vector<Answer> answers, Instant now = kStatsNow) {
    // The date and the noon are read in the zone set at the time of the call, so a ScopedTimeZone
    // has to be in place first. Noon also stays clear of days that begin later than midnight. A
    // negative daysAgo gives a lesson dated after today.
    FlashcardsSession s;
    const QDateTime noon(now.toLocal().date().addDays(-daysAgo), QTime(12, 0), Qt::LocalTime);
    s.sessionStartedAt = Instant::fromDateTime(noon);
    s.sessionUpdatedAt = s.sessionStartedAt.addSeconds(60);
    // The offset is stored with the lesson because its day is later read from this value and not
    // from the zone the device has by then.
    s.timeZoneOffsetMinutes = noon.offsetFromUtc() / 60;
    for (const auto& a : answers) {
        WordFlashcardsSessionStats e;
        e.wordIsarId = a.termId;
        e.isNewWord = a.isNew;
        e.outcome = a.outcome;
        // Derived from the outcome so that the flag and the outcome of an entry cannot contradict
        // each other.
        e.wasRemembered = LearningSessionWordOutcomes::isRemembered(a.outcome);
        s.wordStats.push_back(e);
    }
    return s;
}

// A lesson `daysAgo` days back with `words` distinct new terms.
FlashcardsSession wordsOn(std::int64_t daysAgo, int words) {
    // The counter is shared by all calls, so no two lessons built here have a term in common and
    // their word counts simply add up. With 0 words the lesson has no answers.
    static std::int64_t nextId = 1;
    std::vector<Answer> answers;
    for (int i = 0; i < words; ++i) answers.push_back({nextId++});
    return lessonOn(daysAgo, answers);
}

// Lists the words of the shown days with the oldest day first and today last.
std::vector<std::int64_t> totals(const WeekProgress& p) {
    std::vector<std::int64_t> out;
    for (const auto& d : p.days) out.push_back(d.total());
    return out;
}

TEST(LearningStatsCalculationsTest, WeekWithoutLessonsShowsTodayAlone) {
    for (const char* tz : kAwkwardTimeZones) {
        // The zone changes what "today" and the start of a day mean, so it is set before anything
        // is computed and holds until the end of the loop body.
        ScopedTimeZone zone(tz);
        const WeekProgress p = L::weekProgress(10, kStatsNow, {});
        ASSERT_EQ(p.days.size(), 1u) << tz;
        EXPECT_TRUE(p.days[0].date.isValid()) << tz;
        EXPECT_EQ(p.days[0].date.date(), kStatsNow.toLocal().date()) << tz;
        EXPECT_EQ(p.days[0].words, DayWords{}) << tz;
        EXPECT_EQ(p.previousWeekTotal, 0);
        EXPECT_EQ(p.record, 0);
        EXPECT_EQ(p.weekRemembered.terms, 0);
        // With no terms there is nothing to divide by, so the share is absent and not 0 percent.
        // The tip, the best day and the change are absent in the same way.
        EXPECT_FALSE(p.weekRemembered.percent());
        EXPECT_FALSE(p.tip());
        EXPECT_FALSE(p.bestDay());
        EXPECT_FALSE(p.changePercent());
    }
    ScopedTimeZone santiago("America/Santiago");
    // On this date the clocks in Santiago jump from midnight to 01:00, so 00:00 does not exist
    // there. A start built from plain midnight would be invalid.
    EXPECT_EQ(L::weekProgress(std::nullopt, kStatsNow, {}).days[0].date.time(), QTime(1, 0)) << "the day starts at 01:00";
}

TEST(LearningStatsCalculationsTest, ShownDaysRunFromTheFirstStudiedDayUpToSeven) {
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        // The first lesson was two days ago, so three days are shown, with the two days without
        // study as zeros.
        EXPECT_EQ(totals(L::weekProgress(std::nullopt, kStatsNow, {wordsOn(2, 3)})), (std::vector<std::int64_t>{3, 0, 0})) << tz;
        // The shown week covers 0 to 6 days ago and the previous one 7 to 13. The 4 words from 9
        // days ago are therefore the previous total, and the 5 from 14 days ago belong to neither.
        const WeekProgress twoWeeks = L::weekProgress(std::nullopt, kStatsNow, {wordsOn(14, 5), wordsOn(9, 4), wordsOn(0, 1)});
        EXPECT_EQ(totals(twoWeeks), (std::vector<std::int64_t>{0, 0, 0, 0, 0, 0, 1})) << tz;
        EXPECT_EQ(twoWeeks.previousWeekTotal, 4) << tz;
        // Every shown day is the first moment of its date, one calendar day apart.
        for (std::size_t i = 0; i < twoWeeks.days.size(); ++i) {
            EXPECT_TRUE(twoWeeks.days[i].date.isValid()) << tz;
            // Index 0 is six days ago and index 6 is today. Counting in calendar days and not in
            // steps of 24 hours keeps this right across a clock change.
            EXPECT_EQ(twoWeeks.days[i].date.date(), kStatsNow.toLocal().date().addDays(qint64(i) - 6)) << tz;
        }
    }
}

TEST(LearningStatsCalculationsTest, ATermAnsweredTwiceInADayCountsOnceAsNew) {
    // Term 1 is new in one lesson of today and reviewed in another, which makes one new word; term
    // 2 is the one reviewed. Yesterday is counted for itself, so term 1 is a review there. The
    // lesson without answers adds no words.
    const auto byDay = L::wordsByDay({lessonOn(0, {{1, true}}), lessonOn(0, {{1, false}, {2, false}}),
                                      lessonOn(1, {{1, false}}), lessonOn(0, {})});
    const std::int64_t today = DateTimeX::calendarDayNumber(kStatsNow);
    ASSERT_EQ(byDay.size(), 2u);
    EXPECT_EQ(byDay.at(today), (DayWords{1, 1}));
    EXPECT_EQ(byDay.at(today - 1), (DayWords{0, 1}));
    EXPECT_EQ(byDay.at(today).toString(), "DayWords(new: 1, reviewed: 1)");
}

TEST(LearningStatsCalculationsTest, ALessonCountsForTheWallClockDateWhereItWasTaken) {
    // 23:30 of 9 June at -2:30 (02:00 UTC of 10 June), whatever the phone's zone is now.
    FlashcardsSession s = lessonOn(0, {{1}});
    // Start and offset are replaced together, since the lesson's wall clock time is the start plus
    // the offset: 02:00 UTC minus 150 minutes is 23:30 of the day before.
    s.sessionStartedAt = Instant::fromDateTime(QDateTime(QDate(2024, 6, 10), QTime(2, 0), QTimeZone::utc()));
    s.timeZoneOffsetMinutes = -150;
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        // A day is a plain number, counted from 1 January 1970, so days can be compared and
        // subtracted without a time zone.
        EXPECT_EQ(L::dayOf(s), QDate(1970, 1, 1).daysTo(QDate(2024, 6, 9))) << tz;
        EXPECT_EQ(L::localStartOf(s).date(), QDate(2024, 6, 9)) << tz;
        EXPECT_EQ(L::localStartOf(s).time(), QTime(23, 30)) << tz;
    }
}

TEST(LearningStatsCalculationsTest, GoalDaysRecordAndTip) {
    // Shown days with 12, 0, 10 and 9 words against a goal of 10; `record` comes from
    // the weeks before, where each day of `recordDays` had 11 words.
    struct Case {
        std::optional<std::int64_t> goal;
        int recordDays;
        std::int64_t record;
        std::optional<WeekTip> tip;
    };
    // Two of the four shown days reach the goal of 10. Against a record of 2 that is a tie, so one
    // more day would beat it; against 1 it is a new record; with 0 there is no record to compare
    // with, and the tip just says some days. A goal of 0, a negative one or none switches off goal
    // days, record and tip alike.
    const Case cases[] = {
        {10, 2, 2, WeekTip::oneMoreBeatsRecord},
        {10, 1, 1, WeekTip::newRecord},
        {10, 0, 0, WeekTip::someDays},
        {0, 2, 0, std::nullopt},
        {-3, 2, 0, std::nullopt},
        {std::nullopt, 2, 0, std::nullopt},
    };
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        for (const auto& c : cases) {
            // There is no lesson two days ago, which gives the empty day among the four. The 10
            // words of yesterday meet the goal exactly and count; the 9 of today do not.
            std::vector<FlashcardsSession> lessons{wordsOn(3, 12), wordsOn(1, 10), wordsOn(0, 9)};
            for (int i = 0; i < c.recordDays; ++i) lessons.push_back(wordsOn(15 + i, 11));  // one week: 14 to 20 days ago
            const WeekProgress p = L::weekProgress(c.goal, kStatsNow, lessons);
            // A goal below 1 is treated like a missing one, or else a day without any words would
            // reach it.
            const bool hasGoal = c.goal && *c.goal >= 1;
            EXPECT_EQ(p.studiedDays(), 3) << tz;
            EXPECT_EQ(p.goalDays(), hasGoal ? 2 : 0) << tz;
            EXPECT_EQ(p.dailyWordsGoal, hasGoal ? c.goal : std::nullopt) << tz;
            EXPECT_EQ(p.record, c.record) << tz;
            EXPECT_EQ(p.tip(), c.tip) << tz;
        }
        // Only two days are shown here, and both reach 5, so "every day" is measured against the
        // shown days and not against a full week.
        EXPECT_EQ(L::weekProgress(5, kStatsNow, {wordsOn(1, 5), wordsOn(0, 6)}).tip(), WeekTip::everyDay) << tz;
        EXPECT_EQ(L::weekProgress(50, kStatsNow, {wordsOn(1, 5), wordsOn(0, 6)}).tip(), WeekTip::notYet) << tz;
    }
}

TEST(LearningStatsCalculationsTest, BestDayAndChangeAgainstThePreviousWeek) {
    const WeekProgress best = L::weekProgress(std::nullopt, kStatsNow, {wordsOn(2, 5), wordsOn(1, 8), wordsOn(0, 8)});
    ASSERT_TRUE(best.bestDay());
    EXPECT_EQ(best.bestDay()->date.date(), kStatsNow.toLocal().date()) << "the later of two equal days";
    // A single studied day has no other day to be better than, so there is no best one.
    EXPECT_FALSE(L::weekProgress(std::nullopt, kStatsNow, {wordsOn(0, 8)}).bestDay()) << "one studied day";

    struct Case {
        int previous;
        int now;
        std::optional<std::int64_t> percent;
    };
    // The change is rounded with halves away from zero: from 8 to 9 is 12.5 percent and gives 13,
    // from 8 to 7 gives -13. A previous week of 0 has no percentage, which keeps the division from
    // running on zero.
    for (const Case& c : {Case{8, 9, 13}, Case{8, 7, -13}, Case{0, 7, std::nullopt}, Case{4, 4, 0}, Case{3, 9, 200}}) {
        // Ten days ago lies inside the previous week of 7 to 13 days ago, so that lesson is not
        // part of the shown total.
        std::vector<FlashcardsSession> lessons{wordsOn(10, c.previous), wordsOn(0, c.now)};
        EXPECT_EQ(L::weekProgress(std::nullopt, kStatsNow, lessons).changePercent(), c.percent) << c.previous << " -> " << c.now;
    }
}

TEST(LearningStatsCalculationsTest, RememberedTallyRoundsHalvesAwayAndCountsLaterDays) {
    using O = LearningSessionWordOutcome;
    // Term 1 remembered after a miss (1), term 2 almost (0.5), term 3 missed: 1.5 of 3.
    const auto lesson = lessonOn(0, {{1, true, O::dontRemember}, {1, true, O::remember}, {2, true, O::almost}, {3, true, O::dontRemember}});
    // Each term counts once with its best outcome, however often it was answered. The second
    // lesson has no answers and changes neither the terms nor the score.
    const RememberedTally tally = L::rememberedTally({lesson, lessonOn(0, {})});
    EXPECT_EQ(tally.terms, 3);
    EXPECT_DOUBLE_EQ(tally.score, 1.5);
    EXPECT_EQ(tally.percent(), 50);
    EXPECT_EQ((RememberedTally{1.0, 8}).percent(), 13) << "12.5 rounds up";
    // The week's tally takes lessons dated after today too, and none older than 7 days.
    const WeekProgress p = L::weekProgress(std::nullopt, kStatsNow, {lessonOn(-2, {{7}}), lessonOn(7, {{8}}), lessonOn(6, {{9}})});
    EXPECT_EQ(p.weekRemembered.terms, 2);
}

TEST(LearningStatsCalculationsTest, DailyAndMonthGoals) {
    // The same division by 30 with halves rounded up: 15 gives 0.5 and so 1, 45 gives 1.5 and so
    // 2, while 14 stays below a half and gives 0.
    for (auto [monthly, daily] : std::vector<std::pair<int, int>>{{15, 1}, {45, 2}, {200, 7}, {400, 13}, {600, 20}, {14, 0}}) {
        EXPECT_EQ(L::dailyWordsGoal(monthly), daily) << monthly;
    }
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        const Instant lastDay = Instant::fromDateTime(QDateTime(QDate(2024, 9, 30), QTime(12, 0), Qt::LocalTime));
        const std::int64_t today = DateTimeX::calendarDayNumber(lastDay);
        // On 30 September, 29 days back is the 1st and 30 days back is 31 August. New and reviewed
        // words both count, so the month has 3 + 2 + 10 = 15, and the 100 would stand out if the
        // border were off by a day.
        std::map<std::int64_t, DayWords> byDay{{today, {3, 2}}, {today - 29, {10, 0}}, {today - 30, {100, 0}}};
        MonthGoal g = L::monthGoal(byDay, 400, lastDay);
        EXPECT_EQ(g.done, 15) << tz << ": 1 September counts, 31 August not";
        EXPECT_EQ(g.perDay, 385) << tz << ": the remainder divided by 1";
        // The end is the start of the month's last day, not the first moment of the next month.
        EXPECT_EQ(g.monthEnd, QDateTime(QDate(2024, 9, 30), QTime(0, 0), Qt::LocalTime)) << tz;
        EXPECT_NEAR(g.share(), 15.0 / 400, 1e-9);

        // With 15 words done the target of 10 is already passed. The words per day stop at 0 and
        // do not turn negative, and the share stops at 1.
        g = L::monthGoal(byDay, 10, lastDay);
        EXPECT_EQ(g.perDay, 0);
        EXPECT_EQ(g.share(), 1.0);
        // A target of 0 counts as reached, so the share never divides by zero.
        EXPECT_EQ(L::monthGoal(byDay, 0, lastDay).share(), 1.0);

        // 10 days left including today: 101 remaining words need 11 a day (rounded up).
        const Instant mid = Instant::fromDateTime(QDateTime(QDate(2024, 9, 21), QTime(12, 0), Qt::LocalTime));
        EXPECT_EQ(L::monthGoal({}, 101, mid).perDay, 11) << tz;
    }
}

TEST(LearningStatsCalculationsTest, LessonTimeIsCappedAndMinutesRoundUp) {
    struct Case {
        const char* name;
        std::chrono::seconds updatedAfter;
        std::optional<std::chrono::seconds> endedAfter;
        bool answered;
        std::chrono::seconds expected;
    };
    // The length runs from the start to the completion, or to the last update if there is no
    // completion. It is held between 0 and 30 minutes, and a lesson without answers counts
    // nothing.
    const Case cases[] = {
        {"45 minutes count 30", 2700s, std::nullopt, true, 1800s},
        {"exactly 30 minutes", 1800s, std::nullopt, true, 1800s},
        {"the end time wins over the update", 2700s, 600s, true, 600s},
        {"an end before the start counts 0", 60s, -30s, true, 0s},
        {"no answers count 0", 600s, std::nullopt, false, 0s},
    };
    for (const auto& c : cases) {
        FlashcardsSession s = lessonOn(0, c.answered ? std::vector<Answer>{{1}} : std::vector<Answer>{});
        s.sessionUpdatedAt = s.sessionStartedAt.addSeconds(c.updatedAfter.count());
        // Left unset in the other cases, so that the update time is what decides there.
        if (c.endedAfter) s.completedAt = s.sessionStartedAt.addSeconds(c.endedAfter->count());
        EXPECT_EQ(L::lessonTime(s), c.expected) << c.name;
    }
    // Started minutes count as whole ones, so 1 ms is 1 and 61 s is 2, while zero and negative
    // times give 0. Microseconds are fine enough to hold the 1 ms case.
    for (auto [d, minutes] : std::vector<std::pair<std::chrono::microseconds, int>>{
             {0s, 0}, {-5s, 0}, {1ms, 1}, {59s, 1}, {60s, 1}, {61s, 2}, {3600s, 60}}) {
        EXPECT_EQ(L::learningMinutes(d), minutes) << d.count();
    }
    FlashcardsSession a = lessonOn(0, {{1}}), b = lessonOn(1, {{2}});
    a.sessionUpdatedAt = a.sessionStartedAt.addSeconds(2700);
    b.sessionUpdatedAt = b.sessionStartedAt.addSeconds(59);
    // The cap applies to each lesson before adding: 1800 + 59 = 1859. Capping the sum instead
    // would give 1800.
    EXPECT_EQ(L::learningTime({a, b}), 1859s);
}

TEST(LearningStatsCalculationsTest, TermsByMemoryAndTheToughest) {
    const Instant now = kStatsNow;
    // By default a term was last answered now and comes up again in an hour. A negative
    // nextInSeconds puts the next repetition into the past, and a larger lastAgo makes the last
    // answer older.
    auto term = [&](std::int64_t id, QString history, std::int64_t nextInSeconds = 3600, std::int64_t lastAgo = 0) {
        WordIsar w;
        w.id = id;
        w.repetitions = std::move(history);
        w.nextRepetitionDate = now.addSeconds(nextInSeconds);
        w.lastRepetitionDate = now.addSeconds(-lastAgo);
        return w;
    };
    const std::vector<WordIsar> terms{term(1, ""), term(2, "0090", -10), term(3, "100", -10), term(4, "1"),
                                      term(5, "", -10), term(6, "000", 0, 50), term(7, "00", 0, 5),
                                      term(8, "0000"), term(9, "0"), term(10, "200", 0, 1)};
    // Term 2 is learned, terms 1 and 5 were never answered, and the other seven lie in between,
    // which makes ten. Term 3 alone is due; a next date equal to now, as in terms 6, 7 and 10, is
    // not yet due.
    EXPECT_EQ(L::memoryBreakdown(terms, now), (MemoryBreakdown{1, 7, 2, 1}));
    EXPECT_TRUE(L::isDueForReview(terms[2], now));
    EXPECT_FALSE(L::isDueForReview(terms[1], now)) << "learned";
    EXPECT_FALSE(L::isDueForReview(terms[4], now)) << "never answered";

    std::vector<std::int64_t> ids;
    // Term 2 has three misses as well but is left out because it is learned. The list ends at four
    // entries, which is why term 7 is dropped.
    for (const auto& t : L::toughestWords(terms)) ids.push_back(t.word.id);
    // 8 (4 misses), 6 (3), then the 2-miss terms by latest answer: 3 (now), 10, 7 (dropped).
    EXPECT_EQ(ids, (std::vector<std::int64_t>{8, 6, 3, 10}));
    EXPECT_EQ(L::toughestWords(terms).front().mistakes, 4);
}

TEST(LearningStatsCalculationsTest, PeriodsSplitByCalendarDayAndMonth) {
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        std::vector<FlashcardsSession> lessons;
        // One lesson for each of the last 35 days, today included, so the size of a bucket equals
        // the number of days it covers.
        for (int k = 0; k < 35; ++k) lessons.push_back(lessonOn(k, {{k + 1}}));
        lessons.push_back(lessonOn(3, {}));
        lessons.push_back(lessonOn(-1, {{99}}));  // dated after today

        // Days 0 to 6 give seven lessons and the one dated tomorrow makes eight. The lesson
        // without answers from three days ago is not counted, or there would be nine.
        EXPECT_EQ(L::inLastDays(lessons, 7, kStatsNow).size(), 8u) << tz << ": no upper bound";
        const auto week = L::splitByDates(lessons, 7, 7, kStatsNow);
        ASSERT_EQ(week.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            // Exactly one lesson per day means that the lesson of tomorrow has no bucket here,
            // unlike in the list above.
            ASSERT_EQ(week[i].size(), 1u) << tz;
            EXPECT_EQ(L::dayOf(week[i][0]), DateTimeX::calendarDayNumber(kStatsNow) - 6 + qint64(i)) << tz;
        }
        // 7 buckets over 30 days: day d goes to ((d - first) x 7) / 30.
        const auto month = L::splitByDates(lessons, 7, 30, kStatsNow);
        std::vector<std::size_t> sizes;
        for (const auto& b : month) sizes.push_back(b.size());
        // The first day is 29 days ago. Its 17th follower gives 17 x 7 / 30 = 3 and the 18th 126 /
        // 30 = 4, both cut down, so the buckets differ by at most a day and today lands in the
        // last one.
        EXPECT_EQ(sizes, (std::vector<std::size_t>{5, 4, 4, 5, 4, 4, 4})) << tz;

        const auto year = L::splitByMonths(lessons, 12, kStatsNow);
        ASSERT_EQ(year.size(), 12u);
        const QDate today = kStatsNow.toLocal().date();
        // The last bucket is the current month. On the 8th it holds the eight lessons from the 1st
        // to the 8th and the one dated tomorrow, nine in all.
        EXPECT_EQ(year[11].size(), std::size_t(today.day()) + 1) << tz << ": this month, the later lesson included";
        // The remaining lessons, 27 if today is the 8th, all fit into August with its 31 days.
        EXPECT_EQ(year[10].size(), std::size_t(35 - today.day())) << tz;
    }
}

}  // namespace
}  // namespace tavirol::test
