#pragma once
// ReviewService: when to ask for a store rating, and asking for it through the store's
// review facility, with a fallback dialog that leads to the store listing when asking
// fails. Logs go to "app_review_service".
//
// Rules: a request is possible when none was recorded or the last one is more than D days
// old (D from remote configuration, 7 when not positive). After a lesson it asks when it is
// possible and either the user's started-lessons count is 1 or 2, or the current course
// had at least N lessons (remote configuration, 3 when not positive) in the last D days;
// a request made then records its time. During an onboarding nothing is ever requested.
//
// What it reads of the profile and the lesson records is behind ReviewUserData; the
// fallback dialog (a screen) is behind ReviewFallbackDialog.
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "services/firebase/account_ports.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <cstdint>
#include <functional>
#include <optional>

namespace tavirol {

class ReviewUserData {
public:
    virtual ~ReviewUserData() = default;
    // The profile has an onboarding step recorded.
    virtual bool isOnboardingInProgress() const = 0;
    virtual std::optional<Instant> lastReviewRequestDate() const = 0;
    // The number of lessons the user has started.
    virtual std::int64_t swipeSessionsCount() const = 0;
    virtual void setLastReviewRequestDate(Instant date) = 0;
    // Lessons of the current course within the last `days` days.
    virtual QCoro::Task<std::int64_t> sessionsCountForLastDaysForCurrentCourse(std::int64_t days) = 0;
};

// The profile service's answers; the lesson count comes from the lesson records.
class ProfileReviewUserData final : public ReviewUserData {
public:
    bool isOnboardingInProgress() const override;
    std::optional<Instant> lastReviewRequestDate() const override;
    std::int64_t swipeSessionsCount() const override;
    void setLastReviewRequestDate(Instant date) override;
    QCoro::Task<std::int64_t> sessionsCountForLastDaysForCurrentCourse(std::int64_t days) override;
};

class ReviewFallbackDialog {
public:
    virtual ~ReviewFallbackDialog() = default;
    // Completes when the dialog closes.
    virtual QCoro::Task<void> open() = 0;
};

extern const Pod<ReviewUserData> reviewUserDataPod;
extern const Pod<ReviewFallbackDialog> reviewFallbackDialogPod;

class ReviewService final : public ReviewRequester {
public:
    bool isPossibleToRequestReviewNow() const;
    // Never fails: every failure ends in the fallback dialog.
    QCoro::Task<void> requestReview(bool checkPossibility, std::function<void()> onSuccess) override;
    QCoro::Task<void> requestReview() { return requestReview(true, {}); }
    QCoro::Task<void> requestReviewAfterLearningSession();
    // The fallback dialog (logged only when the screen side is missing).
    static QCoro::Task<void> openRequestReviewDialog();

    std::int64_t minDelayDays() const;
    std::int64_t minSessionsCount() const;

private:
    DevLogger log_{QStringLiteral("app_review_service")};
};

extern const Pod<ReviewService> reviewServicePod;

}  // namespace tavirol
