/*
 * Stands in for the profile, effects and dictionary search that the onboarding flow uses, so tests
 * can run it without sound, notifications or a real search. The recording class keeps a profile
 * that the flow's writes really change, and logs the effects as text lines in call order. The
 * scripted source hands out one search per open call, each with an answer fixed at that moment. A
 * gate in the answer suspends the search until the test finishes it, which lets a test look at the
 * loading state or let searches finish out of order.
 */
#pragma once
// Fakes of the onboarding's narrow services: a recording profile-and-effects service and a
// scripted dictionary search whose answers a test can hold back.
#include "features/onboarding/onboarding_ports.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tavirol::test {

// Records every call as a line ("step learningLanguage", "sound next", ...).
class RecordingOnboardingServices final : public OnboardingServices {
public:
    Profile stored = Profile::empty(QStringLiteral("u-1"));
    QStringList calls;
    bool permissionGranted = true;

    Profile profile() const override { return stored; }
    void setOnboardingStep(OnboardingStep step) override {
        // finalRedirection is not kept as a step to resume: it clears the stored one, as
        // completeOnboarding does. The recorded line still names it.
        stored.onboardingStep = step == OnboardingStep::finalRedirection ? std::nullopt : std::optional(step);
        calls << QStringLiteral("step ") + OnboardingEnums::name(step);
    }
    void completeOnboarding() override {
        stored.onboardingStep.reset();
        calls << QStringLiteral("complete");
    }
    void updateOnboardingData(OnboardingData data) override {
        stored.onboardingData = std::move(data);
        calls << QStringLiteral("data");
    }
    void setNotificationTime(std::int64_t hour) override { calls << QStringLiteral("hour %1").arg(hour); }
    void lightImpact() override { calls << QStringLiteral("haptic"); }
    void playSound(OnboardingArrivalSound sound) override {
        // Indexed by the enum's numeric value, so the order must match OnboardingArrivalSound, and
        // a new sound needs a name here to stay within the array.
        static const char* names[] = {"none", "next", "reward", "success"};
        calls << QStringLiteral("sound ") + QString::fromUtf8(names[static_cast<int>(sound)]);
    }
    void reportOnce(TreatEventType type) override {
        // Only completion has its own name; any other event type is recorded as "reward other".
        calls << QStringLiteral("reward ") + (type == TreatEventType::onboardingCompleted ? QStringLiteral("onboardingCompleted")
                                                                                         : QStringLiteral("other"));
    }
    void scheduleSignUpReminder(QString title, QString body) override {
        // The id is in both the schedule and the cancel line, so a test can tell that they concern
        // the same notification. Title and body go in through one arg call, so a "%3" inside the
        // title is not replaced by the body.
        calls << QStringLiteral("schedule %1 %2 %3").arg(kSignUpReactivationNotificationId).arg(title, body);
    }
    void cancelSignUpReminder() override { calls << QStringLiteral("cancel %1").arg(kSignUpReactivationNotificationId); }
    QCoro::Task<void> setSmartReminders(bool on) override {
        calls << QStringLiteral("smart %1").arg(on);
        co_return;
    }
    QCoro::Task<bool> requestNotificationPermission() override {
        calls << QStringLiteral("permission");
        // The answer is read after the line is recorded, from a field the test can change between
        // two requests.
        co_return std::as_const(permissionGranted);
    }
    QCoro::Task<void> refreshNotificationPermission() override { co_return; }
    void showErrorToast(QString text) override { calls << QStringLiteral("toast ") + text; }
    QCoro::Task<void> showGoToAppSettingsDialog(QString subtitleKey) override {
        calls << QStringLiteral("settings dialog ") + subtitleKey;
        co_return;
    }
    int count(const QString& line) const { return static_cast<int>(calls.count(line)); }
};

// A held answer waits for its gate: `gate->finish()` releases it.
class ScriptedPickTermsSource final : public OnboardingPickTermsSource {
public:
    struct Answer {
        int count = 7;                     // suggestions of the search
        bool fail = false;                 // the search throws
        std::shared_ptr<QPromise<void>> gate;  // held until the gate finishes
    };
    // Used from the front, one for each open call. An entry is spent even if its search never
    // runs.
    std::deque<Answer> answers;            // one per search; then `fallback`
    Answer fallback;
    int opens = 0;
    std::vector<std::vector<QString>> openedLevels;
    std::vector<std::int64_t> deckIds;
    QStringList warmedUp;
    int interestPickCalls = 0;
    bool failInterestPicks = false;  // the interest picks fail (the level search does not)
    int finished = 0;  // searches that answered or failed

    QCoro::Task<std::vector<std::int64_t>> deckSenseIds(LearningCourse) override { co_return std::vector<std::int64_t>(deckIds); }
    std::unique_ptr<OnboardingPickTermsSearch> open(std::vector<QString> levels, LearningCourse, std::vector<std::int64_t>,
                                                    int) override {
        ++opens;
        openedLevels.push_back(levels);
        // The search gets its own copy, so later changes to answers or fallback do not reach it.
        // The gate is a shared pointer, so the test and the search still hold the same promise.
        Answer answer = fallback;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // The first level becomes the prefix of the suggestion keys, which shows which search an
        // answer came from. Without levels the prefix is empty.
        return std::make_unique<Search>(this, answer, levels.empty() ? QString() : levels.front());
    }
    void warmUpPicture(QString address) override { warmedUp << address; }

    // The promise is already started when it is handed out; the test only has to call finish on
    // it.
    static std::shared_ptr<QPromise<void>> makeGate() {
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        return gate;
    }
    // Only the key is filled in; the other fields keep their defaults.
    static PickSuggestion suggestion(const QString& key) {
        auto s = std::make_shared<DictionaryPickTermsSuggestion>();
        s->key = key;
        return s;
    }

private:
    class Search final : public OnboardingPickTermsSearch {
    public:
        // The owner is a plain pointer used after suspension too, so the source must outlive the
        // searches it opened.
        Search(ScriptedPickTermsSource* owner, Answer answer, QString tag) : owner_(owner), answer_(std::move(answer)), tag_(std::move(tag)) {}
        QCoro::Task<std::vector<PickSuggestion>> loadOnboardingPicks(std::vector<QString>) override {
            ++owner_->interestPickCalls;
            // The call is counted before the throw, so failed attempts show in interestPickCalls
            // as well.
            if (owner_->failInterestPicks) throw std::runtime_error("interest picks failed");
            co_return std::vector<PickSuggestion>{};
        }
        QCoro::Task<std::vector<PickSuggestion>> preloadUntilReady(std::vector<PickSuggestion> initial) override {
            const auto gate = answer_.gate;
            if (gate) {
                QFuture<void> released = gate->future();
                co_await released;
            }
            // Counted after the gate and before the failure: a held search is not in the number
            // yet, a failed one is.
            ++owner_->finished;
            if (answer_.fail) throw AppError(QStringLiteral("the search failed"));
            std::vector<PickSuggestion> out = std::move(initial);
            // The suggestions passed in stay in front and the new ones follow. With the tag "A2",
            // a count of 2 and one initial suggestion, the result has three entries, ending in
            // "A2-0" and "A2-1".
            for (int i = 0; i < answer_.count; ++i) out.push_back(suggestion(tag_ + QStringLiteral("-%1").arg(i)));
            co_return out;
        }

    private:
        ScriptedPickTermsSource* owner_;
        Answer answer_;
        QString tag_;
    };
};

}  // namespace tavirol::test
