// The review prompt's sheet and its fallback dialog on screen.
#include "features/request_review/request_review.h"

#include "core/navigation/app_navigation.h"
#include "platform/store_review.h"
#include "support/fake_app_shell.h"
#include "support/log_text.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// A user with no onboarding under way, no earlier review request and no sessions, so each answer
// is fixed and no stored data is needed.
class NoOnboarding final : public ReviewUserData {
public:
    bool isOnboardingInProgress() const override { return false; }
    std::optional<Instant> lastReviewRequestDate() const override { return std::nullopt; }
    std::int64_t swipeSessionsCount() const override { return 0; }
    // The date is dropped, so lastReviewRequestDate stays empty even after a request.
    void setLastReviewRequestDate(Instant) override {}
    QCoro::Task<std::int64_t> sessionsCountForLastDaysForCurrentCourse(std::int64_t) override { co_return 0; }
};

// Puts a fake store behind the real review code and its real fallback dialog, so the tests follow
// taps on screen down to the calls the store receives.
class RequestReviewModalSheetScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        storeReviewPod.overrideWith(store);
        reviewUserDataPod.overrideWith(std::make_shared<NoOnboarding>());
        reviewFallbackDialogPod.overrideWith(std::make_shared<StoreListingDialog>());
        // Page changes take no time, so the tests don't wait for them.
        appNavigationPod().setTransitionScale(0);
    }
    // Created with the fixture, before SetUp hands it to the pod. Tests use it to make the request
    // fail and to read the calls.
    std::shared_ptr<test::FakeStoreReview> store = std::make_shared<test::FakeStoreReview>();
};

// The user data reports zero sessions, yet a tap on yes must still reach the store, and the sheet
// must close.
TEST_F(RequestReviewModalSheetScreenTest, YesAsksTheStoreWithoutTheTimingCheck) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    ASSERT_TRUE(h.pauseWelcomeStory());
    RequestReviewActions::openModalSheet();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("requestReviewYes")) != nullptr; }));
    h.waitForAnimations();  // the sheet is in place
    EXPECT_FALSE(h.savePng(QStringLiteral("review_request_sheet")).isEmpty());
    ASSERT_TRUE(h.click(QStringLiteral("requestReviewYes")));
    EXPECT_TRUE(h.waitFor([&] { return store->calls.contains(QStringLiteral("requestReview")); }));
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("requestReviewSheet")) == nullptr; }));
}

// The review request stays pending while the fallback dialog is open. Rating opens the store
// listing but leaves the dialog, and only "not now" lets the request finish.
TEST_F(RequestReviewModalSheetScreenTest, AFailedRequestOpensTheStoreListingDialog) {
    store->failRequest = true;
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    ASSERT_TRUE(h.pauseWelcomeStory());
    bool done = false;
    // The coroutine reaches done through the lambda's captures, so the lambda is kept in a named
    // variable that outlives it.
    auto body = [&]() -> QCoro::Task<void> {
        auto request = reviewServicePod().requestReview(false, {});
        co_await request;
        done = true;
    };
    // Started without waiting, since the test itself has to tap the dialog that the coroutine is
    // waiting for.
    auto running = body();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("storeListingDialog")) != nullptr; }));
    EXPECT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("storeListingTitle")) == QStringLiteral("Enjoying Tavirol?"); }));
    h.waitForAnimations();
    EXPECT_FALSE(h.savePng(QStringLiteral("store_listing_dialog")).isEmpty());

    ASSERT_TRUE(h.click(QStringLiteral("storeListingRateIt")));
    EXPECT_TRUE(h.waitFor([&] { return store->calls.contains(QStringLiteral("openStoreListing")); }));
    EXPECT_TRUE(h.find(QStringLiteral("storeListingDialog"))) << "rating leaves the dialog open";
    EXPECT_FALSE(done);
    ASSERT_TRUE(h.click(QStringLiteral("storeListingNotNow")));
    EXPECT_TRUE(h.waitFor([&] { return done; }));
    const QString log = test::logText();
    // The failure is logged even though the user just sees the dialog.
    EXPECT_TRUE(log.contains(QStringLiteral("Error while requesting review")));
    EXPECT_TRUE(log.contains(QStringLiteral("Store listing opened")));
}

}  // namespace
}  // namespace tavirol
