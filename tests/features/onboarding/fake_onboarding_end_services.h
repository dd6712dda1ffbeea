/*
 * Stands in for the services behind the last onboarding pages, so that a test can drive a view
 * model and then compare what it asked for, in order, as plain text lines. Most overrides append a
 * line to calls and then answer from a public field that the test sets beforehand. Only
 * deleteTerms changes the course's ids, and only when it is not told to fail. Reading the profile
 * or the course's terms leaves no line, so such reads never disturb a comparison of the whole
 * list.
 */
#pragma once
// A recording fake of the last onboarding pages' services: every call is a line ("next",
// "heavy", "pin onboarding", "delete 2,3", ...); the course's terms are a list of ids; the
// next step, the widget answers and the deletion can be scripted or held by a gate.
#include "features/onboarding/pages/onboarding_end_ports.h"
#include "base/errors/app_error.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <memory>

namespace tavirol::test {

class RecordingEndServices final : public OnboardingEndServices {
public:
    QStringList calls;
    Profile stored = Profile::empty(QStringLiteral("u-1"));
    std::vector<std::int64_t> courseIds;
    bool failDeleting = false;
    bool pinOffered = false;
    bool widgetPlaced = false;
    bool lessonPrepared = true;
    std::shared_ptr<QPromise<void>> nextGate;  // holds nextStep until finished
    std::vector<Instant> reviewDates;

    QCoro::Task<void> nextStep() override {
        calls << QStringLiteral("next");
        // The local copy of the shared pointer keeps the promise alive while the coroutine is
        // suspended, even if the test replaces nextGate meanwhile. With no gate the step completes
        // at once.
        if (const auto gate = nextGate) {
            QFuture<void> released = gate->future();
            co_await released;
        }
    }
    QCoro::Task<void> continueAfterUnavailablePickTerms() override {
        calls << QStringLiteral("pass over the pick");
        co_return;
    }
    // The flag is written as a number, so replace = true gives "start 1".
    void startOnboarding(bool replace) override { calls << QStringLiteral("start %1").arg(replace); }
    QCoro::Task<void> restoreOnboardingSession(Profile profile, bool replace) override {
        // A profile stopped on goalsQuestion with replace = true gives "restore goalsQuestion 1";
        // without a stored step the name is "none".
        calls << QStringLiteral("restore %1 %2")
                     .arg(profile.onboardingStep ? OnboardingEnums::name(*profile.onboardingStep) : QStringLiteral("none"))
                     .arg(replace);
        co_return;
    }
    Profile profile() const override { return stored; }
    void heavyImpact() override { calls << QStringLiteral("heavy"); }
    void selectionFeedback() override { calls << QStringLiteral("select"); }
    void playMascotSound() override { calls << QStringLiteral("mascot sound"); }
    void playStreakSoundLater() override { calls << QStringLiteral("streak sound later"); }
    void playWordAddedSound() override { calls << QStringLiteral("word added sound"); }
    // Returns a copy, so a list the caller took before a deletion does not shrink with courseIds.
    QCoro::Task<std::vector<std::int64_t>> courseTermIds() override { co_return std::vector<std::int64_t>(courseIds); }
    QCoro::Task<void> deleteTerms(std::vector<std::int64_t> ids) override {
        QStringList shown;
        for (const auto id : ids) shown << QString::number(id);
        calls << QStringLiteral("delete ") + shown.join(u',');
        // Thrown after the line is recorded but before any id is removed: a failed attempt is
        // visible in calls and leaves courseIds whole.
        if (failDeleting) throw AppError(QStringLiteral("common.errors.unknown"));
        std::erase_if(courseIds, [&](std::int64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
        co_return;
    }
    QCoro::Task<bool> prepareLearningCards() override {
        calls << QStringLiteral("prepare lesson");
        co_return lessonPrepared;
    }
    QCoro::Task<bool> requestWidgetPin(QString source) override {
        calls << QStringLiteral("pin ") + source;
        co_return pinOffered;
    }
    QCoro::Task<bool> isWidgetPlaced() override {
        calls << QStringLiteral("placed?");
        co_return widgetPlaced;
    }
    void logWidgetLater() override { calls << QStringLiteral("log later"); }
    void setLastReviewRequestDate(Instant date) override {
        calls << QStringLiteral("review date");
        reviewDates.push_back(date);
    }
    QCoro::Task<void> requestStoreReview() override {
        calls << QStringLiteral("store review");
        co_return;
    }
    // Counts whole lines, not parts of them: "pin" does not match "pin onboarding".
    int count(const QString& line) const { return static_cast<int>(calls.count(line)); }
};

}  // namespace tavirol::test
