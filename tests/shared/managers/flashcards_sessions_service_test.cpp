// The lesson-record service over the current course: saving and the queries and counts the
// screens ask (today, a last period, all, the latest).
#include "../term_store_test_base.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/review_service.h"
#include "shared/services/streak_freeze_service.h"

namespace tavirol::test {
namespace {

// Saves lesson records through the service and checks what its counts, queries and streams then
// answer. SetUp() stores a course without making it current, so a test can save records first and
// watch the answers change once selectCourse() has run. Records are dated by hand against the
// fixture's clock: saveStartedAt() takes an exact instant, saveLessonOn() a calendar day. Single
// answers are awaited with run(), while streams and pods get time through waitUntil() or
// processEvents() before they are compared.
class FlashcardsSessionsServiceTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        spanish = storeCourse("en-US_es-ES", "u1");
    }
    // The preference is stored before the user change, because the sign-in takes the current
    // course from it. A failing ASSERT here leaves this helper but not the test that called it.
    void selectCourse() {
        UserPreference p{"u1"};
        p.currentLearningCourseKey = spanish.courseKeyValue();
        run(UserPreferenceRepository().updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        ASSERT_TRUE(profile().currentCourse());
    }
    // Returns the id the store gave the record. The record has no answers, so it serves the counts
    // and the latest record but makes no studied day.
    std::int64_t saveStartedAt(Instant startedAt) {
        FlashcardsSession s = FlashcardsSession::create(spanish.courseKeyValue(), {.course = spanish});
        s.sessionStartedAt = startedAt;
        return run(service().saveSession(s));
    }
    FlashcardsSessionsService& service() { return flashcardsSessionsServicePod(); }

    // The pods are global and outlast one test, so the values a test made are dropped before the
    // base class takes down the store beneath them.
    void TearDown() override {
        lastSessionPod.overrideWith(nullptr);
        // The streak values hold the freeze client, which goes before the backend.
        previousLongestStreakPod.overrideWith(nullptr);
        currentStreakPod.overrideWith(nullptr);
        keptDaysPod.overrideWith(nullptr);
        studiedDaysPod.overrideWith(nullptr);
        // Comes after the four streak pods above; cleared earlier, the client would still be held
        // by them.
        streakFreezeServicePod.overrideWith(nullptr);
        TermStoreTest::TearDown();
    }

    // A lesson at noon (local) of calendar day `day`, with one answer or none.
    FlashcardsSession saveLessonOn(std::int64_t day, bool answered = true) {
        FlashcardsSession s = FlashcardsSession::create(spanish.courseKeyValue(), {.course = spanish});
        // Noon lies far from both midnights, so the record cannot slip into a neighbouring local
        // day.
        s.sessionStartedAt =
            Instant::fromDateTime(QDateTime(StreakStatsCalculationsService::calendarDateOfDay(day), QTime(12, 0)));
        // A single entry is enough to make the lesson an answered one; without it wordStats stays
        // empty and the day does not count as studied.
        if (answered) s.wordStats.push_back(WordFlashcardsSessionStats{.wasRemembered = true});
        // With the id copied back, saving the returned object again updates this record instead of
        // adding a second one.
        s.id = run(service().saveSession(s));
        return s;
    }
    // The freeze client on the fake backend, its state holding these frozen days.
    void freezeDays(const std::vector<std::int64_t>& days) {
        Json frozen = Json::array();
        for (const auto d : days) {
            frozen.push_back({{"local_date", StreakStatsCalculationsService::calendarDateOfDay(d)
                                                 .toString(Qt::ISODate)
                                                 .toStdString()},
                              {"kind", "freeze"}});
        }
        // Scripted before setUser(), so that the answer is ready when the client asks for the
        // user's days.
        backend.script("GET", "/api/v1/public/treats/streak-freeze",
                       ScriptedAnswer::json({{"enabled", true}, {"held", 1}, {"max_held", 3}, {"frozen_days", frozen}}));
        auto freezes = std::make_shared<StreakFreezeService>(
            std::make_shared<TreatsApi>(publicApiServicePod.get()),
            [] { return TreatsConfig{.enabled = true, .streakFreezeEnabled = true}; });
        freezes->setUser(QStringLiteral("u1"));
        waitUntil([&] { return !freezes->isLoading(); });
        // A load that failed would leave no frozen days, and the streak checks would then fail for
        // a reason hard to see from there.
        ASSERT_EQ(freezes->state().frozenDays.size(), days.size());
        streakFreezeServicePod.overrideWith(freezes);
    }
    LearningCourse spanish;
};

TEST_F(FlashcardsSessionsServiceTest, TheReviewPromptCountsTheCurrentCoursesLessonsOfTheLastDays) {
    ProfileReviewUserData user;
    saveStartedAt(clock->now());
    EXPECT_EQ(run(user.sessionsCountForLastDaysForCurrentCourse(7)), 0);  // no current course yet
    selectCourse();
    saveStartedAt(clock->now().addDays(-2));
    saveStartedAt(clock->now().addDays(-9));
    const LearningCourse german = storeCourse("en-US_de-DE", "u1");
    // This record starts now, inside both periods, so its course alone keeps it out of the counts.
    FlashcardsSession other = FlashcardsSession::create(german.courseKeyValue(), {.course = german});
    other.sessionStartedAt = clock->now();
    run(service().saveSession(other));
    // Seven days take in now and two days ago; the record of nine days ago joins with ten.
    EXPECT_EQ(run(user.sessionsCountForLastDaysForCurrentCourse(7)), 2);
    EXPECT_EQ(run(user.sessionsCountForLastDaysForCurrentCourse(10)), 3);
}

TEST_F(FlashcardsSessionsServiceTest, WithoutACurrentCourseEverythingIsEmpty) {
    // A record is stored, so the empty answers below come from the missing current course and not
    // from an empty table.
    saveStartedAt(clock->now());
    EXPECT_TRUE(run(service().getSessionsForCurrentCourse()).empty());
    EXPECT_EQ(run(service().getSessionsCountForTodayForCurrentCourse()), 0);
    EXPECT_EQ(run(service().getSessionsCountForLastPeriodForCurrentCourse(7 * Instant::kMicrosPerDay)), 0);
    EXPECT_EQ(run(service().lastSession()), std::nullopt);
}

TEST_F(FlashcardsSessionsServiceTest, CountsAndQueriesFollowTheLocalDays) {
    selectCourse();
    const Instant now = clock->now();
    const Instant midnight = Instant::fromDateTime(QDateTime(now.toLocal().date(), QTime(0, 0)));
    // One second past local midnight is the early edge of today. With the record of now it makes
    // the two counted for today.
    const std::int64_t today = saveStartedAt(midnight.addSeconds(1));
    saveStartedAt(midnight.addDays(-3).addSeconds(60));
    const std::int64_t newest = saveStartedAt(now);

    EXPECT_EQ(run(service().getSessionsCountForTodayForCurrentCourse()), 2);
    // From the start of the day of (now - duration): one day back reaches yesterday only.
    EXPECT_EQ(run(service().getSessionsCountForLastPeriodForCurrentCourse(Instant::kMicrosPerDay)), 2);
    // The period opens at the midnight three days back and so reaches the record made 60 seconds
    // after it. A plain 72 hours back from now would miss that record at any time later than
    // 00:01.
    EXPECT_EQ(run(service().getSessionsCountForLastPeriodForCurrentCourse(3 * Instant::kMicrosPerDay)), 3);
    const auto all = run(service().getSessionsForCurrentCourse());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front().id, newest);
    const auto last = run(service().lastSession());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, newest);

    // A save of a stored record updates it.
    FlashcardsSession again = *last;
    again.plannedWordsCount = 7;
    EXPECT_EQ(run(service().saveSession(again)), newest);
    EXPECT_EQ(run(service().getSessionsForCurrentCourse()).size(), 3u);
    EXPECT_NE(today, newest);
}

TEST_F(FlashcardsSessionsServiceTest, TheLatestRecordFollowsTheCurrentCourseAndEveryChange) {
    LastSession& last = lastSessionPod();
    EXPECT_EQ(runTask(last.firstValue()), std::nullopt) << "no course: none";
    const Instant now = clock->now();
    const std::int64_t first = saveStartedAt(now.addSeconds(-60));
    // Nothing is expected to happen, so there is no condition to wait for; pending events get
    // their turn before the value is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(last.value(), std::nullopt) << "still no course";

    selectCourse();
    waitUntil([&] { return last.value() && last.value()->id == first; });
    ASSERT_TRUE(last.value());

    // A record started earlier, and a later one of another user, leave it be.
    int changes = 0;
    // Connected once the first record has arrived, so that its arrival is not counted as a change.
    QObject::connect(&last, &LastSession::changed, [&] { ++changes; });
    saveStartedAt(now.addSeconds(-120));
    FlashcardsSession other = FlashcardsSession::create(spanish.courseKeyValue(), {.course = spanish});
    other.userId = QStringLiteral("u2");
    // Later than every other record here, so the user id alone keeps it from becoming the latest.
    other.sessionStartedAt = now.addSeconds(60);
    run(service().saveSession(other));
    waitUntil([&] { return changes > 0; });
    EXPECT_EQ(last.value()->id, first);

    // A later record takes its place; a new save of it shows its new content.
    const std::int64_t newest = saveStartedAt(now);
    waitUntil([&] { return last.value()->id == newest; });
    // A copy with the same id: its save updates the stored record, and the stream has to show new
    // content although the id stays the same.
    FlashcardsSession answered = *last.value();
    answered.wordStats.push_back(WordFlashcardsSessionStats{.wasRemembered = true});
    run(service().saveSession(answered));
    waitUntil([&] { return last.value()->wordStats.size() == 1; });
    EXPECT_EQ(last.value()->id, newest);

    // Gone with the course's records.
    run(FlashcardsSessionsRepository().deleteByUserIdAndCourseId(QStringLiteral("u1"), spanish.id));
    waitUntil([&] { return !last.value(); });
    EXPECT_EQ(last.value(), std::nullopt);
}

TEST_F(FlashcardsSessionsServiceTest, StudiedDaysFollowTheAnsweredLessonsOfTheCurrentCourse) {
    const std::int64_t t = StreakStatsCalculationsService::today(clock->now());
    QObject context;
    // Each emission is kept, so the test can check how often the stream spoke as well as what it
    // said last.
    std::vector<DaySet> sets;
    service().listenStudiedDays(&context, [&](DaySet days) { sets.push_back(std::move(days)); });
    ASSERT_EQ(sets, std::vector<DaySet>{DaySet{}}) << "no course: the empty set at once";

    FlashcardsSession unanswered = saveLessonOn(t - 3, /*answered=*/false);
    saveLessonOn(t - 1);
    const FlashcardsSession damaged = saveLessonOn(t - 2);
    // Broken JSON is written past the service, which leaves a record that exists but whose answers
    // cannot be read.
    sql(QStringLiteral("UPDATE FlashcardsSession SET wordStats = '[{oops' WHERE id = %1")
            .arg(damaged.id)
            .toUtf8()
            .constData());
    selectCourse();
    // Of the three stored lessons, t - 3 has no answers and t - 2 is unreadable, which leaves t -
    // 1.
    waitUntil([&] { return sets.back() == DaySet{t - 1}; });
    EXPECT_EQ(sets.back(), DaySet{t - 1})
        << "the course is followed once chosen; lessons without (readable) answers are no days";

    const std::size_t before = sets.size();
    saveLessonOn(t);
    waitUntil([&] { return sets.size() > before; });
    EXPECT_EQ(sets.back(), (DaySet{t - 1, t}));

    // A stored lesson that gets its first answer is read again.
    unanswered.wordStats.push_back({});
    run(service().saveSession(unanswered));
    waitUntil([&] { return sets.back().size() == 3; });
    EXPECT_EQ(sets.back(), (DaySet{t - 3, t - 1, t}));

    // A lesson of another user changes nothing the stream shows.
    FlashcardsSession other = FlashcardsSession::create(spanish.courseKeyValue(), {.course = spanish});
    other.userId = QStringLiteral("u2");
    // Day t - 5 is not in the set yet, so it would show up as a fourth day if the user were
    // ignored.
    other.sessionStartedAt = clock->now().addDays(-5);
    other.wordStats.push_back({});
    run(service().saveSession(other));
    QCoreApplication::processEvents();
    // The two emissions since `before` are the lesson of day t and the first answer of day t - 3.
    EXPECT_EQ(sets.size(), before + 2);
}

TEST_F(FlashcardsSessionsServiceTest, StreakValuesCountFrozenDaysAndFollowSaves) {
    const std::int64_t t = StreakStatsCalculationsService::today(clock->now());
    // Installed before the streak pods are first read, because they hold on to the freeze client
    // they were made with.
    freezeDays({t - 2});
    selectCourse();
    // Leaves two gaps: t - 2 is frozen, and t - 3 is neither studied nor frozen and so parts two
    // runs of three days.
    for (const std::int64_t d : {t - 6, t - 5, t - 4, t - 1, t}) saveLessonOn(d);

    auto current = currentStreakPod.get();
    auto longest = previousLongestStreakPod.get();
    waitUntil([&] { return current->value() && current->value()->length == 3; });
    ASSERT_TRUE(current->value());
    EXPECT_EQ(current->value()->length, 3) << "the frozen day joins the two studied ones";
    ASSERT_TRUE(longest->value());
    EXPECT_EQ(longest->value()->length, 3);
    EXPECT_EQ(longest->value()->lastDay, StreakStatsCalculationsService::dateOfDay(t - 4));
    // The kept days include the frozen t - 2, while the studied days below leave it out.
    EXPECT_EQ(*keptDaysPod().value(), (DaySet{t - 6, t - 5, t - 4, t - 2, t - 1, t}));
    EXPECT_EQ(*studiedDaysPod().value(), (DaySet{t - 6, t - 5, t - 4, t - 1, t}));

    QObject context;
    std::optional<CurrentStreak> streamed;
    service().listenCurrentStreakLength(&context, [&](CurrentStreak s) { streamed = s; });
    waitUntil([&] { return streamed.has_value(); });
    EXPECT_EQ(streamed, current->value());

    // The one missing day closes the gap: one run, nothing before it.
    saveLessonOn(t - 3);
    // Day t - 3 joins t - 6 to t - 4 with t - 2 to t, seven days in a row, so no earlier run is
    // left.
    waitUntil([&] { return current->value()->length == 7; });
    EXPECT_EQ(current->value()->length, 7);
    EXPECT_EQ(longest->value()->length, 0);
    EXPECT_EQ(streamed->length, 7);
}

}  // namespace
}  // namespace tavirol::test
