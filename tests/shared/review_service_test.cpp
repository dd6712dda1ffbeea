// When the store review is asked for, and what happens when asking fails.
#include "shared/services/review_service.h"

#include "base/time/clock.h"
#include "services/firebase/remote_config.h"
#include "support/fake_app_shell.h"
#include "support/fake_remote_config_source.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Holds the user data in plain members that a test sets directly. The date setter writes the same
// `last` the getter returns, so a test can read back what the service stored. With the defaults,
// ten lessons started and none recent, the user is at neither the first nor the second lesson.
class FakeReviewUserData final : public ReviewUserData {
public:
    bool onboarding = false;
    std::optional<Instant> last;
    std::int64_t started = 10;
    std::int64_t recent = 0;
    std::optional<std::int64_t> askedDays;
    bool isOnboardingInProgress() const override { return onboarding; }
    std::optional<Instant> lastReviewRequestDate() const override { return last; }
    std::int64_t swipeSessionsCount() const override { return started; }
    void setLastReviewRequestDate(Instant date) override { last = date; }
    QCoro::Task<std::int64_t> sessionsCountForLastDaysForCurrentCourse(std::int64_t days) override {
        askedDays = days;
        co_return std::as_const(recent);
    }
};

// Counts its openings and finishes at once, so a request that ends in the dialog runs to its end
// in the test.
class FakeFallbackDialog final : public ReviewFallbackDialog {
public:
    int opened = 0;
    QCoro::Task<void> open() override {
        ++opened;
        co_return;
    }
};

constexpr std::int64_t kDay = 24LL * 3600;

class ReviewServiceTest : public test::TempDirTest {
protected:
    // The service member is built with the fixture, before these overrides are in place, so the
    // fakes reach it through pods it reads when it is called.
    void SetUp() override {
        TempDirTest::SetUp();
        clockPod.overrideWith(clock);
        reviewUserDataPod.overrideWith(user);
        reviewFallbackDialogPod.overrideWith(dialog);
        storeReviewPod.overrideWith(store);
        remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(remote));
    }
    int requests() const { return int(store->calls.count(QStringLiteral("requestReview"))); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant::fromMillis(1'750'000'000'000));
    std::shared_ptr<FakeReviewUserData> user = std::make_shared<FakeReviewUserData>();
    std::shared_ptr<FakeFallbackDialog> dialog = std::make_shared<FakeFallbackDialog>();
    std::shared_ptr<test::FakeStoreReview> store = std::make_shared<test::FakeStoreReview>();
    std::shared_ptr<test::FakeRemoteConfigSource> remote = std::make_shared<test::FakeRemoteConfigSource>();
    ReviewService service;
};

TEST_F(ReviewServiceTest, PossibleWhenNothingWasRecordedOrTheDelayHasPassed) {
    struct Case {
        const char* delaySetting;  // nullptr: not delivered
        std::optional<std::int64_t> daysAgo;
        bool possible;
    };
    // Without a setting the delay is 7 days. "0" with a request 6 days ago expects a refusal,
    // which shows the fallback to 7: taken as no delay, it would allow the request.
    const std::vector<Case> cases = {
        {nullptr, std::nullopt, true}, {nullptr, 6, false},  {nullptr, 7, false}, {nullptr, 8, true},
        {"0", 6, false},               {"-2", 8, true},      {"3", 4, true},      {"3", 2, false},
    };
    for (const auto& c : cases) {
        remote->values.clear();
        if (c.delaySetting) remote->values["min_delay_for_asking_for_review"] = c.delaySetting;
        // Goes one second beyond the whole days: 8 days ago is 8 * 86400 + 1 = 691201 s back, past
        // a 7-day delay.
        user->last = c.daysAgo ? std::optional(clock->now().addSeconds(-*c.daysAgo * kDay - 1)) : std::nullopt;
        // The line above would put this case 7 days and one second back, which is past the delay,
        // so the exact limit is set here.
        if (c.daysAgo == 7) user->last = clock->now().addDays(-7);  // exactly D days: not after
        EXPECT_EQ(service.isPossibleToRequestReviewNow(), c.possible)
            << (c.delaySetting ? c.delaySetting : "none") << " / " << c.daysAgo.value_or(-1);
    }
}

TEST_F(ReviewServiceTest, AfterALessonTheRulesDecide) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> lastDaysAgo;
        std::int64_t started;
        std::int64_t recent;
        const char* minSessions;
        bool asks;
    };
    // The second lesson asks with no recent lessons, so the recent count matters from the third
    // on. With 7 started and 2 recent, a minimum of "2" asks but "0" does not, because 2 is below
    // the default of 3.
    const std::vector<Case> cases = {
        {"first lesson ever", std::nullopt, 1, 0, nullptr, true},
        {"second lesson, delay passed", 30, 2, 0, nullptr, true},
        {"second lesson, too early", 2, 2, 9, nullptr, false},
        {"third lesson, too few recent", std::nullopt, 3, 2, nullptr, false},
        {"enough recent lessons", std::nullopt, 7, 3, nullptr, true},
        {"a non-positive minimum reads as 3", std::nullopt, 7, 2, "0", false},
        {"minimum from remote", std::nullopt, 7, 2, "2", true},
        {"too early whatever the counts", 1, 1, 50, nullptr, false},
    };
    for (const auto& c : cases) {
        remote->values.clear();
        if (c.minSessions) remote->values["min_sessions_count_for_asking_for_review"] = c.minSessions;
        user->last = c.lastDaysAgo ? std::optional(clock->now().addDays(-*c.lastDaysAgo)) : std::nullopt;
        // Kept so that a refusal can be shown to leave the stored date untouched.
        const auto before = user->last;
        user->started = c.started;
        user->recent = c.recent;
        store->calls.clear();
        test::runTask(service.requestReviewAfterLearningSession());
        EXPECT_EQ(requests(), c.asks ? 1 : 0) << c.what;
        EXPECT_EQ(user->last, c.asks ? std::optional(clock->now()) : before) << c.what << ": the time is stored on success";
    }
    // No delay is delivered in this table, so D is the default 7. askedDays is not cleared between
    // the cases and holds the window of the last count asked for.
    EXPECT_EQ(user->askedDays, std::optional<std::int64_t>(7)) << "recent lessons are counted over D days";
}

TEST_F(ReviewServiceTest, OnboardingBlocksEveryRequest) {
    user->onboarding = true;
    test::runTask(service.requestReview(false, {}));
    // A first lesson with no stored date asks in the table above, so the silence here comes from
    // onboarding alone.
    user->started = 1;
    test::runTask(service.requestReviewAfterLearningSession());
    EXPECT_TRUE(store->calls.isEmpty());
    EXPECT_EQ(dialog->opened, 0);
    EXPECT_TRUE(test::logText().contains(QStringLiteral("Onboarding is in progress, skipping review request")));
}

TEST_F(ReviewServiceTest, UnavailableSkipsAndAFailureOpensTheFallbackDialog) {
    // One flag serves all three requests: it must still be false after the skipped and the failed
    // one, and the callback sets it on the successful one.
    bool succeeded = false;
    store->available = false;
    test::runTask(service.requestReview(false, [&] { succeeded = true; }));
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(dialog->opened, 0);
    EXPECT_TRUE(test::logText().contains(QStringLiteral("Review is not available, skipping")));

    store->available = true;
    store->failRequest = true;
    test::runTask(service.requestReview(false, [&] { succeeded = true; }));
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(dialog->opened, 1);
    EXPECT_TRUE(test::logText().contains(QStringLiteral("Error while requesting review")));

    store->failRequest = false;
    test::runTask(service.requestReview(false, [&] { succeeded = true; }));
    EXPECT_TRUE(succeeded);
}

}  // namespace
}  // namespace tavirol
