// The scheduler's own rules around the FSRS-6 model: rollout, A/B groups, steps, waits,
// the recorded answer on a term and the starting state of terms without one.
#include "shared/managers/memory_scheduler.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "platform/remote_config_source.h"
#include "services/firebase/remote_config.h"
#include "services/tester/tester_device.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using namespace std::chrono_literals;

// Interprets the parts in the machine's own time zone. The scheduler counts local calendar days,
// so the tests built on this hold wherever they run.
Instant localTime(int y, int m, int d, int h, int min = 0) {
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min)));
}

class MemorySchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nine in the morning leaves room to move three hours ahead and stay on the same calendar
        // day.
        clock_ = std::make_shared<ManualClock>(localTime(2025, 3, 10, 9));
        clockPod.overrideWith(clock_);
    }

    // The mode "fsrs" turns the scheduler on for any user id. Left at 0, the step setting means
    // the default of ten minutes, and the model parameters stay at their defaults.
    static MemoryScheduler enabledScheduler(std::int64_t stepMinutes = 0) {
        MemorySchedulerInputs inputs;
        inputs.mode = QStringLiteral("fsrs");
        inputs.newWordStepMinutes = stepMinutes;
        return MemoryScheduler::fromInputs(inputs, QStringLiteral("user"));
    }

    // Applies the answer the way the term store does: the standard rule as the callback.
    static void answer(const MemoryScheduler& s, WordIsar& term, TermRepetition kind) {
        // The callback stores the answer the standard way, adding to the history and setting a
        // wait. With the scheduler on the tests then expect the wait of the memory model; with it
        // off the standard wait remains.
        s.recordAnswer(term, kind, [&] {
            switch (kind) {
                case TermRepetition::remember: term.remember(); break;
                case TermRepetition::almost: term.almostRemember(); break;
                case TermRepetition::matchPairs: term.matchPairsRemember(); break;
                case TermRepetition::dontRemember: term.dontRemember(); break;
                case TermRepetition::learned: term.markAsLearned(); break;
            }
        });
    }

    std::shared_ptr<ManualClock> clock_;
};

TEST_F(MemorySchedulerTest, FirstAnswerOfNewTerm) {
    // The first stability depends on the rating alone. A miss gives 0.212 days, and 0.212 × 1440 =
    // 305 minutes. Difficulty follows 6.4133 - e^(0.8334 × (rating - 1)) + 1, so rating 2 gives
    // 6.4133 - 2.3011 + 1 = 5.1122.
    const struct {
        TermRepetition kind;
        double stability;
        double difficulty;
        std::int64_t waitMinutes;
    } cases[] = {
        {TermRepetition::dontRemember, 0.212, 6.4133, 305},      // no step after a miss
        {TermRepetition::remember, 2.3065, 2.1181, 10},          // 2 days capped by the step
        {TermRepetition::almost, 1.2931, 5.1122, 10},
        {TermRepetition::matchPairs, 2.3065, 2.1181, 10},
        {TermRepetition::learned, 2.3065, 2.1181, 2 * 24 * 60},  // no step for a learned mark
    };
    const MemoryScheduler s = enabledScheduler();
    for (const auto& c : cases) {
        // A fresh term per case, because a second answer would use the stored state and no longer
        // the starting values.
        WordIsar term = WordIsar::create(QStringLiteral("user"));
        answer(s, term, c.kind);
        ASSERT_TRUE(term.memoryStability && term.memoryDifficulty);
        EXPECT_NEAR(*term.memoryStability, c.stability, 1e-9) << static_cast<int>(c.kind);
        EXPECT_NEAR(*term.memoryDifficulty, c.difficulty, 5e-5) << static_cast<int>(c.kind);
        EXPECT_EQ(term.lastRepetitionDate, clock_->now());
        EXPECT_EQ(term.nextRepetitionDate, clock_->now().addMinutes(c.waitMinutes)) << static_cast<int>(c.kind);
        EXPECT_EQ(term.repetitions.size(), 1);
    }
}

TEST_F(MemorySchedulerTest, NextDayAndSameDayAnswers) {
    const MemoryScheduler s = enabledScheduler();
    WordIsar term = WordIsar::create(QStringLiteral("user"));
    answer(s, term, TermRepetition::remember);

    // Copied after the first answer, so that the same-day and next-day answers both continue from
    // an identical state.
    WordIsar sameDay = term;
    clock_->advanceSeconds(3 * 3600);
    answer(s, sameDay, TermRepetition::almost);
    EXPECT_DOUBLE_EQ(*sameDay.memoryStability, 2.3065);  // growth 0.578 raised to 1
    // Stability stays at 2.3065, which rounds to two days. The ten-minute step applies to the
    // first answer and must not shorten this one.
    EXPECT_EQ(sameDay.nextRepetitionDate, clock_->now().addDays(2));

    clock_->set(localTime(2025, 3, 11, 8));  // the next calendar day, less than 24 hours on
    // Just 23 hours have passed, but the date has changed, so this counts as one day and uses the
    // long-term growth. The stability of 7.3153 then rounds to a wait of 7 days.
    answer(s, term, TermRepetition::remember);
    EXPECT_NEAR(*term.memoryStability, 7.3153, 5e-5);
    EXPECT_NEAR(*term.memoryDifficulty, 2.1112, 5e-5);
    EXPECT_EQ(term.nextRepetitionDate, clock_->now().addDays(7));
    EXPECT_EQ(term.repetitions, QStringLiteral("11"));
}

TEST_F(MemorySchedulerTest, NewWordStepSetting) {
    // Zero stands for the default of ten minutes, smaller positive values are raised to ten, and
    // larger ones are taken as they are. A negative value switches the step off, which is why the
    // result is optional.
    EXPECT_EQ(MemoryScheduler::newWordStepFrom(0), 600s);
    EXPECT_EQ(MemoryScheduler::newWordStepFrom(5), 600s);
    EXPECT_EQ(MemoryScheduler::newWordStepFrom(10), 600s);
    EXPECT_EQ(MemoryScheduler::newWordStepFrom(45), 45min);
    EXPECT_EQ(MemoryScheduler::newWordStepFrom(-1), std::nullopt);

    WordIsar term = WordIsar::create(QStringLiteral("user"));
    answer(enabledScheduler(-1), term, TermRepetition::remember);
    // Without a step the stability of 2.3065 days sets the wait directly, rounded to two days.
    EXPECT_EQ(term.nextRepetitionDate, clock_->now().addDays(2));

    WordIsar stepped = WordIsar::create(QStringLiteral("user"));
    answer(enabledScheduler(30), stepped, TermRepetition::remember);
    // The step acts as an upper bound: 30 minutes is less than the two days from the model, so it
    // wins.
    EXPECT_EQ(stepped.nextRepetitionDate, clock_->now().addMinutes(30));
}

TEST_F(MemorySchedulerTest, DisabledSchedulerKeepsStandardCurveAndClearsState) {
    WordIsar term = WordIsar::create(QStringLiteral("user"));
    term.repetitions = QStringLiteral("11");
    // A state left from earlier use of the model. An answer under the standard rule does not
    // update it, so it has to be removed rather than kept out of step with the history.
    term.memoryStability = 4.0;
    term.memoryDifficulty = 3.0;
    answer(MemoryScheduler::disabledScheduler(), term, TermRepetition::remember);
    EXPECT_FALSE(term.memoryStability.has_value());
    EXPECT_FALSE(term.memoryDifficulty.has_value());
    EXPECT_EQ(term.repetitions, QStringLiteral("111"));
    EXPECT_EQ(term.nextRepetitionDate, clock_->now().addMinutes(12));  // score 6

    // Even when off, the scheduler carries the normal default settings. The fallback tests compare
    // whole schedulers with this one, so its fields matter as well as the flag.
    const MemoryScheduler& off = MemoryScheduler::disabledScheduler();
    EXPECT_FALSE(off.enabled);
    EXPECT_EQ(off.memory.parameters(), FsrsMemory::defaultParameters());
    EXPECT_EQ(off.newWordStep, 600s);
    EXPECT_DOUBLE_EQ(off.desiredRetention, 0.9);
}

TEST_F(MemorySchedulerTest, TermWithHistoryButNoStateStartsFromItsPoints) {
    const Instant last = localTime(2025, 3, 1, 12);
    // The next date comes first and the last answer second. The planned wait of three days becomes
    // the stability, and one miss in four answers gives the share 0.25.
    const MemoryState m = MemoryScheduler::memoryFromPoints(last.addDays(3), last, QStringLiteral("1101"));
    EXPECT_DOUBLE_EQ(m.stability, 3.0);
    EXPECT_DOUBLE_EQ(m.difficulty, 5.5);  // miss share 0.25

    // Learned marks do not count; no answers gives the share 0.2; minutes are truncated.
    const MemoryState learnedOnly = MemoryScheduler::memoryFromPoints(last.addSeconds(90 * 60 + 59), last, QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(learnedOnly.stability, 90.0 / 1440.0);
    // Together with the 5.5 above this fits a difficulty of 3 + 10 × miss share: 3 + 2.5 and 3 +
    // 2. A share of 1 would give 13, which explains the cap of 10 for a term with nothing but
    // misses.
    EXPECT_DOUBLE_EQ(learnedOnly.difficulty, 5.0);
    const MemoryState allMisses = MemoryScheduler::memoryFromPoints(last, last.addDays(1), QStringLiteral("00"));
    EXPECT_DOUBLE_EQ(allMisses.stability, 0.001);  // next before last: clamped
    EXPECT_DOUBLE_EQ(allMisses.difficulty, 10.0);

    // Through recordAnswer: the derived state is then advanced by the answer.
    WordIsar term = WordIsar::create(QStringLiteral("user"));
    term.repetitions = QStringLiteral("1101");
    term.lastRepetitionDate = last;
    term.nextRepetitionDate = last.addDays(3);
    answer(enabledScheduler(), term, TermRepetition::remember);
    // Remember is rating 3. From 1 March at noon to 10 March at nine counts as 9 calendar days,
    // though it is less than 9 × 24 hours. The state must be derived from the dates as they were
    // before the answer overwrites them.
    const MemoryState expected =
        FsrsMemory().next({3.0, 5.5}, 3, MemoryScheduler::calendarDaysBetween(last, clock_->now()));
    EXPECT_DOUBLE_EQ(*term.memoryStability, expected.stability);
    EXPECT_DOUBLE_EQ(*term.memoryDifficulty, expected.difficulty);
}

TEST_F(MemorySchedulerTest, WaitForState) {
    const MemoryScheduler s = enabledScheduler();
    // At a desired retention of 0.9 the wait equals the stability. Below one day it is counted in
    // minutes with a floor of ten, and from one day on in whole days. The second number is the
    // difficulty, which has no part in the wait.
    EXPECT_EQ(s.waitFor({0.212, 5}), 305min);
    EXPECT_EQ(s.waitFor({0.005, 5}), 10min);     // 7.2 minutes raised to 10
    EXPECT_EQ(s.waitFor({1.0, 5}), 24h);
    EXPECT_EQ(s.waitFor({2.5, 5}), 3 * 24h);     // halves away from zero
    EXPECT_EQ(s.waitFor({36500, 5}), 36500 * 24h);
}

TEST_F(MemorySchedulerTest, CalendarDaysIgnoreTimeOfDay) {
    // Two minutes across midnight make a full day, while almost 24 hours within one date make
    // none. This decides between the same-day and the long-term formula.
    EXPECT_EQ(MemoryScheduler::calendarDaysBetween(localTime(2025, 3, 10, 23, 59), localTime(2025, 3, 11, 0, 1)), 1);
    EXPECT_EQ(MemoryScheduler::calendarDaysBetween(localTime(2025, 3, 10, 0, 1), localTime(2025, 3, 10, 23, 59)), 0);
    // A last answer that lies in the future, as after a clock change, gives 0 instead of a
    // negative number of days.
    EXPECT_EQ(MemoryScheduler::calendarDaysBetween(localTime(2025, 3, 12, 8), localTime(2025, 3, 10, 8)), 0);
    // The span crosses the daylight-saving changes of zones that have them, where dividing elapsed
    // hours by 24 could go wrong.
    EXPECT_EQ(MemoryScheduler::calendarDaysBetween(localTime(2025, 1, 1, 8), localTime(2025, 12, 31, 8)), 364);
}

TEST(MemorySchedulerRules, RatingFor) {
    // A miss is 1, almost is 2, and the other three kinds are 3. None of them yields the model's
    // highest rating, 4.
    EXPECT_EQ(MemoryScheduler::ratingFor(TermRepetition::dontRemember), 1);
    EXPECT_EQ(MemoryScheduler::ratingFor(TermRepetition::almost), 2);
    EXPECT_EQ(MemoryScheduler::ratingFor(TermRepetition::remember), 3);
    EXPECT_EQ(MemoryScheduler::ratingFor(TermRepetition::matchPairs), 3);
    EXPECT_EQ(MemoryScheduler::ratingFor(TermRepetition::learned), 3);
}

TEST(MemorySchedulerRules, AbGroupIsFnv1aOverUtf16CodeUnits) {
    // Expected groups from FNV-1a over UTF-16 code units; the comments name an encoding
    // that would give the other group.
    const struct { QString id; int group; } cases[] = {
        {QString(), 1},
        {QStringLiteral("a"), 0},
        {QStringLiteral("user-1"), 0},
        {QStringLiteral("user-2"), 1},
        {QStringLiteral("жук"), 0},             // UTF-8 bytes: 1
        {QStringLiteral("ß1"), 1},              // UTF-8 bytes: 0
        {QStringLiteral("Ωmega"), 0},           // UTF-16 bytes one by one: 1
        {QString::fromUtf8("a\xF0\x9F\x98\x80"), 1},  // code points instead of units: 0
    };
    // The groups match the lowest bit of the hash. Offset basis and prime are both odd, so the bit
    // starts at 1 and flips with each odd code unit: "user-1" has five, giving 0, and "user-2" has
    // four, giving 1. That makes the odd and even units of the samples decisive.
    for (const auto& c : cases) EXPECT_EQ(MemoryScheduler::abGroupOf(c.id), c.group) << c.id.toStdString();
}

TEST(MemorySchedulerRules, RolloutModes) {
    // Local midnight, because a date without a zone in the mode text is read as local time. An
    // account created at that very moment is included, and one microsecond earlier is not.
    const Instant jan1 = Instant::fromDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    const std::optional<Instant> none;
    // The names refer to the groups pinned in the test above. The "ab" mode turns the model on for
    // group 1.
    const QString group1 = QStringLiteral("user-2");
    const QString group0 = QStringLiteral("user-1");
    // Modes are trimmed and compared without regard to case. An empty or standard mode stays off
    // even for testers, and "ab" needs a user id, although the empty id would hash into group 1. A
    // cutoff that is missing or unreadable, or an unknown creation time, also means off.
    const struct {
        const char* mode;
        std::optional<Instant> created;
        bool tester;
        QString user;
        bool on;
    } cases[] = {
        {"fsrs", none, false, group0, true},
        {"  FSRS ", none, false, QString(), true},
        {"", none, true, group1, false},
        {"standard", none, true, group1, false},
        {"testers", none, true, group0, true},
        {"Testers", none, false, group0, false},
        {"ab", none, false, group1, true},
        {"ab", none, false, group0, false},
        {"ab", none, false, QString(), false},
        {"new_learners:2025-01-01", jan1, false, group0, true},
        {"new_learners:2025-01-01", jan1.addMicros(-1), false, group0, false},
        {"new_learners:2025-01-01", jan1.addDays(40), false, group0, true},
        {"new_learners:2025-01-01", none, false, group0, false},
        {"NEW_LEARNERS:2025-01-01T00:00:00", jan1, false, group0, true},
        {"new_learners:2025-01-01T12:00:00Z", jan1, false, group0, false},
        {"new_learners:not-a-date", jan1, false, group0, false},
        {"new_learners:", jan1, false, group0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryScheduler::enabledFor(QString::fromUtf8(c.mode), c.created, c.tester, c.user), c.on)
            << c.mode << " tester=" << c.tester << " user=" << c.user.toStdString();
    }
}

TEST(MemorySchedulerRules, InputsWithBadParametersUseDefaults) {
    MemorySchedulerInputs inputs;
    inputs.mode = QStringLiteral("fsrs");
    // Three numbers instead of the full 21 cause the whole list to be replaced by the defaults; it
    // is not filled up from them.
    inputs.parameters = Json::array({1, 2, 3});
    EXPECT_EQ(MemoryScheduler::fromInputs(inputs, {}).memory.parameters(), FsrsMemory::defaultParameters());

    auto custom = Json::array();
    for (double v : FsrsMemory::defaultParameters()) custom.push_back(v);
    // Changing one value of a complete list keeps the length valid and shows that the delivered
    // numbers are really used.
    custom[0] = 0.5;
    inputs.parameters = custom;
    const MemoryScheduler s = MemoryScheduler::fromInputs(inputs, {});
    EXPECT_TRUE(s.enabled);
    EXPECT_DOUBLE_EQ(s.memory.parameters()[0], 0.5);
    EXPECT_DOUBLE_EQ(s.desiredRetention, 0.9);
}

// A remote configuration that delivers fixed texts.
class FixedRemoteConfig final : public RemoteConfigSource {
public:
    explicit FixedRemoteConfig(QHash<QString, QString> values) : values_(std::move(values)) {}
    void setSettings(const Settings& s) override { settings_ = s; }
    Settings settings() const override { return settings_; }
    QCoro::Task<bool> fetchAndActivate() override { co_return true; }
    // A missing key gives nullopt rather than an empty text, so that the caller can tell "not
    // delivered" from "delivered empty".
    std::optional<QString> rawValue(const QString& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return *it;
    }

private:
    QHash<QString, QString> values_;
    Settings settings_;
};

class MemorySchedulerRemoteConfigTest : public ::testing::Test {
protected:
    // Replaces the configuration as a whole, so a key left out of this call is missing even if an
    // earlier call had set it. It must run before fromRemoteConfig, which reads the installed
    // configuration.
    static void deliver(QHash<QString, QString> values) {
        remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(std::make_shared<FixedRemoteConfig>(std::move(values))));
    }
};

TEST_F(MemorySchedulerRemoteConfigTest, BuiltFromRemoteConfiguration) {
    // Remote values arrive as text, so this covers the parsing of all three: the padded upper-case
    // mode, the number of minutes and the parameter list. The first parameter differs from the
    // default 0.212 so that a silent fallback would be noticed.
    deliver({{QStringLiteral("scheduler_version"), QStringLiteral(" FSRS ")},
             {QStringLiteral("fsrs_new_word_step_minutes"), QStringLiteral("30")},
             {QStringLiteral("fsrs_parameters"), QStringLiteral("[0.3, 1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, "
                                                                "0.001, 1.8722, 0.1666, 0.796, 1.4835, 0.0614, 0.2629, "
                                                                "1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542]")}});
    const MemoryScheduler s = MemoryScheduler::fromRemoteConfig(QStringLiteral("user-1"));
    EXPECT_TRUE(s.enabled);
    EXPECT_DOUBLE_EQ(s.memory.parameters()[0], 0.3);
    EXPECT_EQ(s.newWordStep, 30min);
}

TEST_F(MemorySchedulerRemoteConfigTest, MissingOrBrokenValuesFallBack) {
    deliver({});
    // Uses a user from group 1 and compares the whole scheduler, so neither the user id nor a
    // stray setting may have an effect when nothing is delivered.
    EXPECT_EQ(MemoryScheduler::fromRemoteConfig(QStringLiteral("user-2")), MemoryScheduler::disabledScheduler());

    deliver({{QStringLiteral("scheduler_version"), QStringLiteral("ab")},
             {QStringLiteral("fsrs_parameters"), QStringLiteral("[1, 2, oops")},
             {QStringLiteral("fsrs_new_word_step_minutes"), QStringLiteral("-1")}});
    const MemoryScheduler ab = MemoryScheduler::fromRemoteConfig(QStringLiteral("user-2"));  // group 1
    // The unreadable parameter list affects just the parameters. The mode and the step of -1,
    // meaning no step, are still taken over from the same delivery.
    EXPECT_TRUE(ab.enabled);
    EXPECT_EQ(ab.memory.parameters(), FsrsMemory::defaultParameters());
    EXPECT_EQ(ab.newWordStep, std::nullopt);
    EXPECT_FALSE(MemoryScheduler::fromRemoteConfig(QStringLiteral("user-1")).enabled);

    // New learners need the signed-in account's creation time; without one (nobody signed
    // in, or an account that has none) the whole scheduler stays off.
    deliver({{QStringLiteral("scheduler_version"), QStringLiteral("new_learners:2025-01-01")}});
    EXPECT_FALSE(MemoryScheduler::fromRemoteConfig(QStringLiteral("u")).enabled);
    currentUserPod().signIn(
        SignedInUser{.uid = QStringLiteral("u"), .createdAt = Instant::fromDateTime(QDateTime(QDate(2025, 2, 1), QTime(10, 0)))});
    // Created on 1 February, after the cutoff of 1 January. The next account was created one hour
    // before the cutoff and must stay off.
    EXPECT_TRUE(MemoryScheduler::fromRemoteConfig(QStringLiteral("u")).enabled);
    currentUserPod().signIn(
        SignedInUser{.uid = QStringLiteral("u"), .createdAt = Instant::fromDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 0)))});
    EXPECT_FALSE(MemoryScheduler::fromRemoteConfig(QStringLiteral("u")).enabled);
    currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("u")});
    EXPECT_EQ(MemoryScheduler::fromRemoteConfig(QStringLiteral("u")), MemoryScheduler::disabledScheduler());
    // Signing out drops the creation time again and also keeps the account from remaining signed
    // in after the test.
    currentUserPod().signOut();
    EXPECT_EQ(MemoryScheduler::fromRemoteConfig(QStringLiteral("u")), MemoryScheduler::disabledScheduler());
}

}  // namespace
}  // namespace tavirol
