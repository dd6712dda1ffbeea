// The treats family of the development backend: awards computed from each event's data,
// once-only and per-day rules, ladder levels kept per user, and purchases that never
// overspend.
#include "api/treats/treats_api.h"
#include "base/session/current_user.h"
#include "platform/identity_token.h"
#include "support/run_task.h"
#include "dev_backend_process.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Posts treat events and purchases as a signed-in user and checks the awards, statuses and
// balances that come back. SetUp creates the signing key, starts the backend with it and signs in
// user-1, so a test can call the API at once. Tests build their input with event and reduce the
// answer to rule and amount pairs with awardsOf. Balances and paid levels build up on the backend
// through a test, so later steps depend on the earlier ones.
class DevBackendTreatsTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        // The temporary directory comes first, then the key inside it, then the backend; signing
        // in last gives the client a token made with that same key.
        TempDirTest::SetUp();
        key = IdentityTokenSigner::loadOrCreateKey(path("support/identity_token.key"));
        startBackend();
        signIn(QStringLiteral("user-1"));
    }
    void TearDown() override {
        currentUserPod().signOut();
        DevBackendProcessTest::TearDown();
    }
    void signIn(const QString& uid) {
        currentUserPod().signIn(SignedInUser{.uid = uid, .idTokens = std::make_shared<SignedTokenSource>(key, uid)});
    }
    // The date is the day that daily caps and bonuses are counted by. It is fixed by default so
    // that events of one test share a day whatever the real clock says; the instant is left at its
    // default value.
    static TreatEventRequest event(const QString& id, const char* type, Json data, const char* date = "2026-03-01") {
        return TreatEventRequest{id, QString::fromLatin1(type), Instant{}, QString::fromLatin1(date), std::move(data)};
    }
    // Leaves out an award's threshold, so the level test reads the award fields directly.
    static std::vector<std::pair<QString, std::int64_t>> awardsOf(const TreatEventResult& r) {
        std::vector<std::pair<QString, std::int64_t>> out;
        for (const auto& a : r.awards) out.emplace_back(a.rule, a.amount);
        return out;
    }

    QByteArray key;
};

using Awards = std::vector<std::pair<QString, std::int64_t>>;

TEST_F(DevBackendTreatsTest, LessonsEarnFromTheirDataWithOneDailyBonus) {
    const Json lesson = {{"answers", 12}, {"objective_correct", 9}, {"completed", true}};
    const auto first = runTask(treatsApiPod().postEvents(
        {event("session-1", "session_finished", lesson), event("session-2", "session_finished", lesson),
         event("session-3", "session_finished", {{"answers", 0}, {"completed", true}}),
         event("session-4", "session_finished", {{"answers", "12"}})}));
    ASSERT_EQ(first.results.size(), 4u);
    // The bonus is an award of its own beside the lesson's 31, and the second lesson of the same
    // day does not get it again.
    EXPECT_EQ(awardsOf(first.results[0]), (Awards{{"session", 31}, {"daily_study", 10}}));
    EXPECT_EQ(awardsOf(first.results[1]), (Awards{{"session", 31}}));
    // A completed lesson with zero answers is accepted but earns nothing, while an answer count
    // sent as the string "12" is rejected.
    EXPECT_TRUE(first.results[2].awards.empty());
    EXPECT_EQ(first.results[3].status, TreatEventResultStatus::rejected);
    // 31 + 10 + 31 = 72; the third and fourth events add nothing.
    EXPECT_EQ(first.balance, 72);

    // The day's cap of 150 for "session": 62 so far, then 31 + 31 + 26, then 0.
    std::vector<TreatEventRequest> more;
    for (int i = 5; i < 9; ++i) more.push_back(event(QStringLiteral("session-%1").arg(i), "session_finished", lesson));
    const auto capped = runTask(treatsApiPod().postEvents(more));
    // session-7 finds 62 + 31 + 31 = 124 already paid, so 26 of its 31 fit under 150. The daily
    // bonus of 10 does not count towards this cap.
    EXPECT_EQ(awardsOf(capped.results[2]), (Awards{{"session", 26}}));
    // An award cut to nothing is still listed, with amount 0, unlike the lesson without answers,
    // which has no award at all.
    EXPECT_EQ(awardsOf(capped.results[3]), (Awards{{"session", 0}}));
    const auto nextDay = runTask(treatsApiPod().postEvents({event("session-9", "session_finished", lesson, "2026-03-02")}));
    // A new date opens both the cap and the bonus again.
    EXPECT_EQ(awardsOf(nextDay.results[0]), (Awards{{"session", 31}, {"daily_study", 10}}));
    // A repeated event id is a duplicate and pays nothing.
    const auto again = runTask(treatsApiPod().postEvents({event("session-1", "session_finished", lesson)}));
    EXPECT_EQ(again.results[0].status, TreatEventResultStatus::duplicate);
    // The balance stays at 72 + 88 + 41 = 201.
    EXPECT_EQ(again.balance, nextDay.balance);
}

TEST_F(DevBackendTreatsTest, WelcomeAndPastProgressPayOncePerUser) {
    const auto answer = runTask(treatsApiPod().postEvents(
        {event("onboarding_completed", "onboarding_completed", Json::object()),
         event("other-id", "onboarding_completed", Json::object()),
         event("past_progress", "past_progress", {{"mastered_words", 100}, {"current_streak_days", 14}, {"completed_sessions", 3}}),
         event("past-2", "past_progress", {{"mastered_words", 1000}})}));
    EXPECT_EQ(awardsOf(answer.results[0]), (Awards{{"onboarding_done", 25}}));
    // The event id is new, so the once-only rule here goes by the event's type and not by its id.
    EXPECT_EQ(answer.results[1].status, TreatEventResultStatus::duplicate);
    EXPECT_EQ(awardsOf(answer.results[2]), (Awards{{"backfill", 703}}));
    // Larger counts in a second report do not top up the first payment.
    EXPECT_EQ(answer.results[3].status, TreatEventResultStatus::duplicate);
    // 25 + 703 = 728.
    EXPECT_EQ(answer.balance, 728);
}

TEST_F(DevBackendTreatsTest, ALevelPaysOnceAcrossDevicesAndIsListedInTheSummary) {
    const Json progress = {{"current_streak_days", 8}, {"mastered_words", 0}, {"finished_lessons", 5}};
    // A rejected event keeps none of its levels, not even those of its readable counts.
    const auto bad = runTask(treatsApiPod().postEvents(
        {event("p-0", "progress", {{"current_streak_days", 8}, {"finished_lessons", "5"}})}));
    // The next event must earn all three levels; had this one recorded its streak, fewer would be
    // left to pay.
    EXPECT_EQ(bad.results[0].status, TreatEventResultStatus::rejected);
    const auto first = runTask(treatsApiPod().postEvents({event("p-1", "progress", progress)}));
    ASSERT_EQ(first.results[0].awards.size(), 3u);
    EXPECT_EQ(first.results[0].awards[1].rule, "streak_level");
    // A streak of 8 pays the level at 7, so a threshold counts once it is reached or passed.
    EXPECT_EQ(first.results[0].awards[1].threshold, 7);
    EXPECT_EQ(first.balance, 250);
    // The same levels sent from a second device (another event id) earn nothing.
    const auto second = runTask(treatsApiPod().postEvents({event("p-2", "progress", progress)}));
    // The event itself is new and therefore applied, not a duplicate; it is the levels that are
    // already paid.
    EXPECT_EQ(second.results[0].status, TreatEventResultStatus::applied);
    EXPECT_TRUE(second.results[0].awards.empty());
    EXPECT_EQ(second.balance, 250);
    const auto summary = runTask(treatsApiPod().getSummary());
    ASSERT_EQ(summary.levels.size(), 3u);
    EXPECT_EQ(summary.levels[2].ladder, "lessons_finished");
    // Five finished lessons meet the threshold of 5 exactly, so the comparison includes the
    // threshold.
    EXPECT_EQ(summary.levels[2].threshold, 5);
}

TEST_F(DevBackendTreatsTest, PurchasesNeverSpendMoreThanTheBalance) {
    // A grant of 40 pays for one of the two items and leaves nothing for the other.
    runTask(treatsApiPod().addTestTreats(40, QStringLiteral("grant-1")));
    // Two clients buy at once with a balance for one hat.
    auto a = treatsApiPod().buy(QStringLiteral("hat_straw"));
    auto b = treatsApiPod().buy(QStringLiteral("scarf_red"));
    int bought = 0;
    std::vector<TreatShopFailure> failures;
    // Both purchases were asked for before either is waited on. Which one wins is not fixed, so
    // the loop counts successes and failures instead of naming a winner.
    for (auto* task : {&a, &b}) {
        try {
            runTask(std::move(*task));
            ++bought;
        } catch (const HttpException& e) {
            failures.push_back(treatShopFailureFromHttp(e));
        }
    }
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(failures, (std::vector<TreatShopFailure>{TreatShopFailure::notEnoughTreats}));
    // Whichever item was bought, it used the full 40.
    EXPECT_EQ(runTask(treatsApiPod().getSummary()).balance, 0);
    // A repeated request id grants once.
    runTask(treatsApiPod().addTestTreats(5, QStringLiteral("grant-2")));
    // The call returns the balance: 5 after the repeat, where a second grant would make it 10.
    EXPECT_EQ(runTask(treatsApiPod().addTestTreats(5, QStringLiteral("grant-2"))), 5);
}

TEST_F(DevBackendTreatsTest, TestGrantsNeedTheirSwitch) {
    // The switch is changed while the backend is down and takes effect at the next start. No API
    // call has been made yet in this test, so no client is tied to the earlier port.
    stopBackend();
    testGrants = false;
    startBackend();
    ASSERT_FALSE(HasFatalFailure());
    // Gives 0 both when the grant goes through and when the error has no status, so neither can
    // pass for the expected 403.
    const auto refused = [] {
        try {
            runTask(treatsApiPod().addTestTreats(5, QStringLiteral("grant-1")));
        } catch (const HttpException& e) {
            return e.statusCode().value_or(0);
        }
        return 0;
    }();
    EXPECT_EQ(refused, 403);
}

}  // namespace
}  // namespace tavirol::test
