/*
 * Decides whether a store rating may be requested and carries the request out. After a lesson,
 * requestReviewAfterLearningSession weighs the time since the last request and the lesson counts,
 * then goes through requestReview, whose success callback records the time that blocks the next
 * request. The limits come from remote configuration and the user's data from ReviewUserData. An
 * exception while asking leads to the fallback dialog.
 */
#include "shared/services/review_service.h"

#include "base/time/clock.h"
#include "platform/store_review.h"
#include "services/firebase/remote_config.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/profile_service.h"

namespace tavirol {

const Pod<ReviewUserData> reviewUserDataPod([]() -> std::shared_ptr<ReviewUserData> {
    return std::make_shared<ProfileReviewUserData>();
});
// Has no default here: the screen side must bind it, which openRequestReviewDialog checks.
const Pod<ReviewFallbackDialog> reviewFallbackDialogPod;
const Pod<ReviewService> reviewServicePod([] { return std::make_shared<ReviewService>(); });

bool ProfileReviewUserData::isOnboardingInProgress() const {
    return profileServicePod().profile().onboardingStep.has_value();
}
std::optional<Instant> ProfileReviewUserData::lastReviewRequestDate() const {
    return profileServicePod().lastReviewRequestDate();
}
std::int64_t ProfileReviewUserData::swipeSessionsCount() const { return profileServicePod().swipeSessionsCount(); }
void ProfileReviewUserData::setLastReviewRequestDate(Instant date) { profileServicePod().setLastReviewRequestDate(date); }
QCoro::Task<std::int64_t> ProfileReviewUserData::sessionsCountForLastDaysForCurrentCourse(std::int64_t days) {
    auto counting = flashcardsSessionsServicePod().getSessionsCountForLastPeriodForCurrentCourse(
        days * Instant::kMicrosPerDay);
    const std::int64_t count = co_await counting;
    co_return count;
}

std::int64_t ReviewService::minDelayDays() const {
    try {
        return remoteConfigPod().getMinDelayForAskingForReview();
    } catch (const std::exception&) {
        // Used when reading the remote value throws, so a configuration failure does not stop the
        // decision.
        return 7;
    }
}

std::int64_t ReviewService::minSessionsCount() const {
    try {
        return remoteConfigPod().getMinSessionsCountForAskingForReview();
    } catch (const std::exception&) {
        return 3;
    }
}

bool ReviewService::isPossibleToRequestReviewNow() const {
    const auto last = reviewUserDataPod().lastReviewRequestDate();
    if (!last) return true;
    // The comparison is strict: with a delay of 7, exactly 7 days after the last request is still
    // too early.
    return clockPod().now() > last->addDays(minDelayDays());
}

QCoro::Task<void> ReviewService::requestReview(bool checkPossibility, std::function<void()> onSuccess) {
    // C++ does not allow co_await inside a catch handler, so the failure is noted here and the
    // dialog is opened after the try block.
    bool failed = false;
    try {
        auto& user = reviewUserDataPod();
        if (user.isOnboardingInProgress()) {
            log_.info(QStringLiteral("Onboarding is in progress, skipping review request"));
            co_return;
        }
        log_.info(QStringLiteral("Requesting review. Checking if available"));
        if (checkPossibility && !isPossibleToRequestReviewNow()) {
            log_.info(QStringLiteral("It's too early to request review, skipping"));
            co_return;
        }
        auto store = storeReviewPod.get();
        auto availability = store->isAvailable();
        const bool available = co_await availability;
        // Leaving here skips onSuccess, so no request time is recorded and a later lesson can try
        // again.
        if (!available) {
            log_.info(QStringLiteral("Review is not available, skipping"));
            co_return;
        }
        log_.info(QStringLiteral("Request is available, requesting review"));
        auto request = store->requestReview();
        co_await request;
        // Runs inside the try block, so an exception from the callback also counts as a failure
        // and opens the dialog.
        if (onSuccess) onSuccess();
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error while requesting review"), e);
        failed = true;
    }
    if (failed) {
        auto dialog = openRequestReviewDialog();
        co_await dialog;
    }
}

QCoro::Task<void> ReviewService::requestReviewAfterLearningSession() {
    try {
        auto& user = reviewUserDataPod();
        const bool possible = isPossibleToRequestReviewNow();
        const std::int64_t started = user.swipeSessionsCount();
        const bool firstLessons = started == 1 || started == 2;
        if (!possible) {
            log_.info(QStringLiteral("It's too early to request review, skipping"));
            co_return;
        }
        const std::int64_t days = minDelayDays();
        auto counting = user.sessionsCountForLastDaysForCurrentCourse(days);
        const std::int64_t recent = co_await counting;
        // With a minimum of 3, a user who started 5 lessons in all and had 2 recently is not
        // asked; one on the second lesson is asked whatever the recent count.
        if (firstLessons || recent >= minSessionsCount()) {
            // The possibility is checked again, since another request may have recorded its time
            // while the lessons were being counted.
            auto request = requestReview(true, [] { reviewUserDataPod().setLastReviewRequestDate(clockPod().now()); });
            co_await request;
        }
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error while requesting review"), e);
    }
}

QCoro::Task<void> ReviewService::openRequestReviewDialog() {
    if (!reviewFallbackDialogPod.isBound()) {
        // A static method cannot reach log_, so it makes a logger of the same name.
        DevLogger(QStringLiteral("app_review_service")).error(QStringLiteral("context is null, impossible to open modal"));
        co_return;
    }
    auto dialog = reviewFallbackDialogPod().open();
    co_await dialog;
}

}  // namespace tavirol
