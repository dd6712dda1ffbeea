// The numbers of the home statistics: deck counts on both paths, the lesson statistics per
// period, which optional cards show, the learning-time text and the temporary word-list sort.
#include "features/home/home_stats_data.h"
#include "base/time/clock.h"
#include "support/fake_lesson_engine.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tavirol {
namespace {

// Checks the calculations behind the statistics without a screen, on decks and lessons small
// enough to work out by hand. Each test passes its own instant of now, so neither the clock nor a
// pod is involved. Deck tests turn terms into counts, due terms and tough terms; lesson tests sort
// sessions into the steps of a week, a month and a year; the last ones cover the cards shown, the
// texts and the sort that is put back. This instant lies 456 µs past a whole millisecond, so
// reviews slightly before and after it can fall in the same millisecond or a neighbouring one.
const Instant kStatsNow = Instant::fromMicros(1'750'000'000'123'456LL);

// Takes exact instants, because the due rule is tested within a millisecond of now. The texts are
// derived from the id and play no part in the counts.
WordRef term(std::int64_t id, const QString& history, Instant last, Instant next) {
    auto w = test::lessonTerm(id, QStringLiteral("w%1").arg(id), QStringLiteral("t%1").arg(id));
    w->repetitions = history;
    w->lastRepetitionDate = last;
    w->nextRepetitionDate = next;
    return w;
}

// Keeps the order of the words, so a comparison checks the sorting as well as the selection.
std::vector<std::int64_t> ids(const std::vector<WordRef>& words) {
    std::vector<std::int64_t> out;
    for (const auto& w : words) out.push_back(w->id);
    return out;
}

// Reduces each tough term to its id and number of misses: {5, 2} is term 5 with two misses.
std::vector<std::pair<std::int64_t, std::int64_t>> toughIds(const DeckStats& s) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& t : s.toughest) out.emplace_back(t.word->id, t.mistakes);
    return out;
}

class DeckStatsTest : public test::TempDirTest {};

// The due rule, the learned mark and empty histories, one term each.
TEST_F(DeckStatsTest, ClassifiesEachTermOnce) {
    // Terms 2, 3, 5 and 6 are in progress, 4 is learned and 1 is fresh. Term 4 has two misses and
    // a past review date, yet the 9 in its history keeps it out of both lists.
    const std::vector<WordRef> deck = {
        term(1, QString(), kStatsNow.addDays(-1), kStatsNow.addDays(-1)),              // new, never due
        term(2, QStringLiteral("1"), kStatsNow.addDays(-1), kStatsNow.addMicros(-1000)),  // learning, due a millisecond ago
        term(3, QStringLiteral("1"), kStatsNow.addDays(-1), kStatsNow),                // learning, due exactly now: not due
        term(4, QStringLiteral("009"), kStatsNow.addDays(-1), kStatsNow.addDays(-1)),  // learned: never due nor tough
        term(5, QStringLiteral("00"), kStatsNow.addDays(-1), kStatsNow.addDays(1)),    // learning, tough, not due
        term(6, QStringLiteral("10"), kStatsNow.addDays(-1), kStatsNow.addDays(1)),    // one miss: not tough
    };
    const DeckStats s = DeckStats::of(deck, kStatsNow);
    // The three states add up to the deck, 1 + 4 + 1 = 6. The due term is not a fourth state; it
    // is also counted as in progress.
    EXPECT_EQ(s.memory, (MemoryBreakdown{.learned = 1, .inProgress = 4, .fresh = 1, .due = 1}));
    EXPECT_EQ(ids(s.due), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(toughIds(s), (std::vector<std::pair<std::int64_t, std::int64_t>>{{5, 2}}));
}

// Five tough terms give four: most misses first, equal misses by the latest review.
TEST_F(DeckStatsTest, ToughestAreFourOrderedByMissesThenLatestReview) {
    const std::vector<WordRef> deck = {
        term(1, QStringLiteral("00"), kStatsNow.addDays(-5), kStatsNow.addDays(1)),
        term(2, QStringLiteral("000"), kStatsNow.addDays(-9), kStatsNow.addDays(1)),
        term(3, QStringLiteral("00"), kStatsNow.addDays(-1), kStatsNow.addDays(1)),
        term(4, QStringLiteral("0101"), kStatsNow.addDays(-3), kStatsNow.addDays(1)),
        term(5, QStringLiteral("00"), kStatsNow.addDays(-7), kStatsNow.addDays(1)),
    };
    // Term 2 leads with three misses although its review is the oldest. The others have two each
    // and follow by review, 1, 3 and 5 days ago, so term 5 with 7 days drops out. Term 4 shows
    // that the misses need not be consecutive.
    EXPECT_EQ(toughIds(DeckStats::of(deck, kStatsNow)),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 3}, {3, 2}, {4, 2}, {1, 2}}));
}

// 1,999 terms are counted here, 2,000 in the worker; the same deck gives the same answer,
// including terms whose review times lie within the millisecond of now.
TEST_F(DeckStatsTest, WorkerAndCallingThreadAgree) {
    // Six histories meet seven time offsets. As 6 and 7 share no factor, each pairing turns up
    // within 42 terms, so every history is tried on both sides of now.
    const QString histories[] = {QString(), QStringLiteral("1"), QStringLiteral("00"), QStringLiteral("19"),
                                 QStringLiteral("0120"), QStringLiteral("000")};
    std::vector<WordRef> deck;
    for (int i = 0; i < 2000; ++i) {
        // At -400 µs a review is still in the same millisecond as now, while -800 µs lies in the
        // one before. A path that drops the microseconds would therefore classify some terms
        // differently from one that keeps them.
        const std::int64_t offset = (i % 7 - 3) * 400;  // -1200 ... +1200 µs around now
        // The last reviews lie a millisecond apart, so terms with equally many misses have a
        // definite order and both paths must choose the same four.
        deck.push_back(term(i, histories[i % 6], kStatsNow.addMicros(-i * 1000), kStatsNow.addMicros(offset)));
    }
    const DeckStats all = test::runTask(DeckStats::count(deck, kStatsNow));
    EXPECT_EQ(all, DeckStats::of(deck, kStatsNow));
    EXPECT_EQ(all.toughest.size(), 4u);
    // Makes sure that the equality above compared a due list with something in it.
    EXPECT_GT(all.due.size(), 0u);

    const std::vector<WordRef> smaller(deck.begin(), deck.end() - 1);
    // The smaller deck goes the opposite way: count works on the calling thread, and the expected
    // value is put together from transferInput, countDeckFacts and fromFacts.
    EXPECT_EQ(test::runTask(DeckStats::count(smaller, kStatsNow)), DeckStats::fromFacts(smaller, countDeckFacts(DeckStats::transferInput(smaller, kStatsNow))));
}

// ---- lesson statistics ----

FlashcardsSession lesson(QDateTime start, int minutes, std::vector<std::pair<std::int64_t, LearningSessionWordOutcome>> answers) {
    // The start is a local wall time, read as UTC under the fixture's zone. No offset is set here;
    // a case that needs the lesson's own clock sets it afterwards.
    FlashcardsSession s;
    s.sessionStartedAt = Instant::fromDateTime(start);
    s.sessionUpdatedAt = s.sessionStartedAt.addMinutes(minutes);
    s.completedAt = s.sessionUpdatedAt;
    for (const auto& [id, outcome] : answers) {
        WordFlashcardsSessionStats e;
        e.wordIsarId = id;
        e.outcome = outcome;
        // All answers carry the start time, so a lesson's length comes from its session instants
        // and not from its answers.
        e.answeredAt = s.sessionStartedAt;
        s.wordStats.push_back(e);
    }
    return s;
}

// The zone member is in force before now() or a lesson converts a local time, so day borders fall
// at UTC midnight.
class SessionStatsTest : public test::TempDirTest {
protected:
    test::ScopedTimeZone zone{"UTC"};
    // Wednesday 2026-06-17, 12:00.
    const QDate today{2026, 6, 17};
    Instant now() const { return Instant::fromDateTime(QDateTime(today, QTime(12, 0))); }
};

TEST_F(SessionStatsTest, StepsPerPeriod) {
    using O = LearningSessionWordOutcome;
    // The starts sit close to the borders of a day, the week and the year. Different ids keep the
    // terms apart, so each total tells which lessons were counted.
    const std::vector<FlashcardsSession> records = {
        lesson(QDateTime(today.addDays(-1), QTime(23, 50)), 5, {{1, O::remember}, {2, O::dontRemember}}),
        lesson(QDateTime(today, QTime(8, 0)), 45, {{3, O::remember}}),  // counts 30 minutes
        lesson(QDateTime(today.addDays(-10), QTime(9, 0)), 2, {{4, O::remember}}),
        lesson(QDateTime(QDate(2025, 6, 30), QTime(9, 0)), 2, {{5, O::remember}}),  // the 13th month back
        lesson(QDateTime(QDate(2025, 7, 1), QTime(9, 0)), 2, {{6, O::remember}}),   // the 12th month back
        lesson(QDateTime(today, QTime(9, 0)), 3, {}),                               // no answers
    };
    const SessionStats s = SessionStats::of(records, 200, now());
    ASSERT_EQ(s.periods.size(), 3u);

    const PeriodStats& week = s.lastWeek();
    ASSERT_EQ(week.stepDates.size(), 7u);
    EXPECT_EQ(week.stepDates.front(), today.addDays(-6));
    EXPECT_EQ(week.stepDates.back(), today);
    // Step 5 is yesterday and step 6 is today. The lesson runs on to 23:55 and keeps both its
    // terms on the day it started.
    EXPECT_EQ(week.stepTallies[5].terms, 2);  // the lesson at 23:50 counts for its own day
    EXPECT_EQ(week.stepTallies[6].terms, 1);
    EXPECT_EQ(week.periodTally.terms, 3);
    // Two of the three terms of the week were remembered, and 66.7 is rounded up to 67.
    EXPECT_EQ(week.periodTally.percent(), 67);
    // The 45 minutes are cut to 30, and the three-minute lesson without answers adds nothing, or
    // this would be 33.
    EXPECT_EQ(week.stepTimes[6], std::chrono::minutes(30));
    // 5 minutes from yesterday plus the 30 counted today.
    EXPECT_EQ(week.periodTime, std::chrono::minutes(35));

    const PeriodStats& month = s.period(StatsPeriod::month);
    ASSERT_EQ(month.stepDates.size(), 30u);
    EXPECT_EQ(month.stepDates.front(), today.addDays(-29));
    // The week's three terms and the one from ten days ago.
    EXPECT_EQ(month.periodTally.terms, 4);

    const PeriodStats& year = s.period(StatsPeriod::year);
    ASSERT_EQ(year.stepDates.size(), 12u);
    // Steps of the year are whole calendar months, each named by its first day, so the first one
    // is July 2025 and not the day 365 days back.
    EXPECT_EQ(year.stepDates.front(), QDate(2025, 7, 1));
    EXPECT_EQ(year.stepDates.back(), QDate(2026, 6, 1));
    EXPECT_EQ(year.stepTallies.front().terms, 1);  // July 2025; June 2025 is in no step
    EXPECT_EQ(year.periodTally.terms, 5);

    // The days are June 30 and July 1 of 2025, ten days ago, yesterday and today. June 30 counts
    // here although it falls in no period, while the second lesson of today adds no day.
    EXPECT_EQ(s.studiedDays, 5);
    ASSERT_TRUE(s.monthGoal.has_value());
    EXPECT_EQ(s.monthGoal->target, 200);
    // The progress equals the terms of the 30-day period, with its lesson in early June included.
    EXPECT_EQ(s.monthGoal->done, 4);
}

// One lesson at a time: the steps it lands in per period, its distinct terms (a term's
// best answer counts; answers without a term are one term) and its time.
TEST_F(SessionStatsTest, EachLessonLandsInItsSteps) {
    using O = LearningSessionWordOutcome;
    using Answers = std::vector<std::pair<std::int64_t, O>>;
    // The answer pairs need an id, so -1 marks an answer without a term, and the loop below clears
    // it before the statistics are taken.
    constexpr std::int64_t kNoId = -1;
    struct Case {
        const char* name;
        QDateTime start;
        std::optional<std::int64_t> offsetMinutes;
        Answers answers;
        // A week has steps 0 to 6, a month 0 to 29 and a year 0 to 11, with the latest step last.
        int week, month, year;  // step index, -1 for none
        std::int64_t terms;
        double score;
    };
    const Answers one{{1, O::remember}};
    // In the first case term 1 scores 1.0, while term 2 and the answers without a term each have
    // almost as their best. A total of 2.0 over three terms leaves 0.5 for each almost. The
    // offsets move the lesson's date: 01:00 less 120 minutes is 23:00 on June 16, and 00:30 on
    // June 1 less 60 minutes is 23:30 on May 31, which is 17 days ago and so month step 29 - 17 =
    // 12.
    const Case cases[] = {
        {"repeated terms merge to their best", QDateTime(today, QTime(8, 0)), std::nullopt,
         {{1, O::dontRemember}, {1, O::remember}, {2, O::almost}, {2, O::dontRemember}, {kNoId, O::dontRemember}, {kNoId, O::almost}},
         6, 29, 11, 3, 2.0},
        {"after today: this month only", QDateTime(today.addDays(1), QTime(8, 0)), std::nullopt, one, -1, -1, 11, 1, 1.0},
        {"its own clock puts it on yesterday", QDateTime(today, QTime(1, 0)), -120, one, 5, 28, 11, 1, 1.0},
        {"its own clock puts it in May", QDateTime(QDate(2026, 6, 1), QTime(0, 30)), -60, one, -1, 12, 10, 1, 1.0},
        {"29 days back", QDateTime(today.addDays(-29), QTime(8, 0)), std::nullopt, one, -1, 0, 10, 1, 1.0},
        {"30 days back", QDateTime(today.addDays(-30), QTime(8, 0)), std::nullopt, one, -1, -1, 10, 1, 1.0},
        {"first day of the 12th month back", QDateTime(QDate(2025, 7, 1), QTime(0, 0)), std::nullopt, one, -1, -1, 0, 1, 1.0},
        {"last minute of the 13th month back", QDateTime(QDate(2025, 6, 30), QTime(23, 59)), std::nullopt, one, -1, -1, -1, 1, 1.0},
        {"no answers", QDateTime(today, QTime(8, 0)), std::nullopt, {}, -1, -1, -1, 0, 0.0},
    };
    for (const Case& c : cases) {
        FlashcardsSession l = lesson(c.start, 5, c.answers);
        for (auto& e : l.wordStats)
            if (e.wordIsarId == kNoId) e.wordIsarId.reset();
        l.timeZoneOffsetMinutes = c.offsetMinutes;
        // One lesson per call, so whatever is found in a step must come from this case.
        const SessionStats s = SessionStats::of({l}, 200, now());
        const std::pair<StatsPeriod, int> expected[] = {
            {StatsPeriod::week, c.week}, {StatsPeriod::month, c.month}, {StatsPeriod::year, c.year}};
        for (const auto& [period, step] : expected) {
            const PeriodStats& p = s.period(period);
            // All steps are compared, not just the expected one, so a lesson that is counted twice
            // or lands next to its step fails too. A step of -1 matches no index and therefore
            // expects zeros throughout.
            for (int i = 0; i < int(p.stepTallies.size()); ++i) {
                const bool here = i == step;
                EXPECT_EQ(p.stepTallies[i].terms, here ? c.terms : 0) << c.name << " " << labelKey(period).toStdString() << " " << i;
                EXPECT_EQ(p.stepTallies[i].score, here ? c.score : 0.0) << c.name << " " << i;
                EXPECT_EQ(p.stepTimes[i], here ? std::chrono::minutes(5) : std::chrono::minutes(0)) << c.name << " " << i;
            }
            EXPECT_EQ(p.periodTally.terms, step >= 0 ? c.terms : 0) << c.name;
        }
        // A lesson outside all three periods still makes its day a studied one; only a lesson
        // without answers does not.
        EXPECT_EQ(s.studiedDays, c.answers.empty() ? 0 : 1) << c.name;
    }
}

TEST_F(SessionStatsTest, MonthTargetFollowsTheGoal) {
    EXPECT_EQ(SessionStats::monthTargetOf(LearningTime::fiveMinsDaily), 200);
    EXPECT_EQ(SessionStats::monthTargetOf(LearningTime::tenMinsDaily), 400);
    EXPECT_EQ(SessionStats::monthTargetOf(LearningTime::fifteenMinsOrMore), 600);
    EXPECT_EQ(SessionStats::monthTargetOf(std::nullopt), std::nullopt);
    // Without a target there is no month goal at all, which differs from a goal with nothing done.
    EXPECT_FALSE(SessionStats::of({}, std::nullopt, now()).monthGoal.has_value());
}

// Which optional cards have data, and when the fill-in card shows.
TEST_F(SessionStatsTest, CardsShown) {
    using O = LearningSessionWordOutcome;
    // One lesson today: recent, but only a single studied day.
    const SessionStats recent = SessionStats::of({lesson(QDateTime(today, QTime(8, 0)), 5, {{1, O::remember}})}, 200, now());
    // Two lessons on different days, both older than a week, so there are several studied days and
    // nothing recent.
    const SessionStats old = SessionStats::of({lesson(QDateTime(today.addDays(-20), QTime(8, 0)), 5, {{1, O::remember}}),
                                               lesson(QDateTime(today.addDays(-21), QTime(8, 0)), 5, {{1, O::remember}})},
                                              200, now());
    DeckStats tough;
    tough.toughest.push_back({test::lessonTerm(1, QStringLiteral("a"), QStringLiteral("b")), 2});
    const DeckStats calm;
    struct Case {
        const char* name;
        const SessionStats* session;
        const DeckStats* deck;
        StatsCardsShown shown;
        bool fillIn;
    };
    // The flags stand for a recent lesson, tough terms and more than one studied day, in that
    // order. The fill-in card shows while fewer than two of them are set: the second case has one
    // and keeps it, the third has two and drops it. Null pointers stand for statistics that have
    // not loaded, and they leave their flags down.
    const Case cases[] = {
        {"nothing loaded", nullptr, nullptr, {false, false, false}, true},
        {"old lessons on two days, no tough terms", &old, &calm, {false, false, true}, true},
        {"old lessons on two days, tough terms", &old, &tough, {false, true, true}, false},
        {"one studied day, tough terms", &recent, &tough, {true, true, false}, false},
        {"no lesson, tough terms", nullptr, &tough, {false, true, false}, true},
    };
    for (const auto& c : cases) {
        const auto s = StatsCardsShown::of(c.session, c.deck);
        EXPECT_EQ(s, c.shown) << c.name;
        EXPECT_EQ(s.fillIn(), c.fillIn) << c.name;
    }
}

// ---- texts ----

class FormatLearningTimeTest : public test::TempDirTest {};

TEST_F(FormatLearningTimeTest, MinutesHoursAndBoth) {
    // A part that is zero is left out, except for 0 min itself. From ten hours on the minutes are
    // dropped, so 659, which is 10 h 59 min, gives 10 h, while 125 still shows its 5 minutes.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 min"}, {59, "59 min"}, {60, "1 h"}, {61, "1 h 1 min"}, {600, "10 h"}, {659, "10 h"}, {125, "2 h 5 min"},
    };
    for (const auto& [minutes, text] : cases) EXPECT_EQ(formatLearningTime(minutes), QString::fromUtf8(text)) << minutes;
    // Minutes round up from milliseconds.
    EXPECT_EQ(wholeMinutes(std::chrono::seconds(59)), 1);
    // A single millisecond past the full minute already counts as a second one.
    EXPECT_EQ(wholeMinutes(std::chrono::milliseconds(60'001)), 2);
    EXPECT_EQ(wholeMinutes(std::chrono::seconds(0)), 0);
}

TEST_F(FormatLearningTimeTest, WeekdayLetterIsNarrow) {
    EXPECT_EQ(weekdayLetter(QDate(2026, 6, 17), QStringLiteral("en-US")), QStringLiteral("W"));
    // June 15 is a Monday, so the letter comes from the German Montag.
    EXPECT_EQ(weekdayLetter(QDate(2026, 6, 15), QStringLiteral("de-DE")), QStringLiteral("M"));
}

// ---- the temporary sort ----

class OpenWithTemporarySortTest : public test::TempDirTest {};

TEST_F(OpenWithTemporarySortTest, RestoresOnlyAnUntouchedOrder) {
    struct Case {
        const char* name;
        WordIsarSortBy start;
        std::optional<WordIsarSortBy> userPicks;
        bool fails;
        WordIsarSortBy after;
    };
    using S = WordIsarSortBy;
    const Case cases[] = {
        {"untouched", S::createDateDesc, std::nullopt, false, S::createDateDesc},
        {"changed by the user", S::createDateDesc, S::alphabeticallyAtoZ, false, S::alphabeticallyAtoZ},
        {"already in that order", S::mistakesDesc, std::nullopt, false, S::mistakesDesc},
        {"failed while open", S::createDateDesc, std::nullopt, true, S::createDateDesc},
    };
    for (const auto& c : cases) {
        // Stands in for the stored order. The reader, the setter and the open task all refer to
        // this one variable, so it shows the state at each moment.
        WordIsarSortBy current = c.start;
        std::vector<WordIsarSortBy> applied;
        WordIsarSortBy whileOpen{};
        // The task refers to locals of this loop turn, so it must finish before the turn ends;
        // runTask sees to that.
        auto open = [&]() -> QCoro::Task<void> {
            whileOpen = current;
            // The user's choice is written straight to the stored order, so the code under test
            // can learn of it only by reading the order again after closing.
            if (c.userPicks) current = *c.userPicks;
            if (c.fails) throw std::runtime_error("closed badly");
            co_return;
        };
        bool threw = false;
        // An error while the list is open must still reach the caller, but not before the old
        // order is back, so both are checked after the catch.
        try {
            test::runTask(openWithTemporarySort([&] { return current; }, open,
                                                [&](WordIsarSortBy s) {
                                                    applied.push_back(s);
                                                    current = s;
                                                },
                                                S::mistakesDesc));
        } catch (const std::runtime_error&) {
            threw = true;
        }
        // Proves that the temporary order was in force before the list opened, in the failing case
        // too.
        EXPECT_EQ(whileOpen, S::mistakesDesc) << c.name;
        EXPECT_EQ(current, c.after) << c.name;
        EXPECT_EQ(threw, c.fails) << c.name;
    }
}

}  // namespace
}  // namespace tavirol
