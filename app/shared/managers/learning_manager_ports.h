#pragma once
// What the lesson engine asks of services outside the lesson: the treats report of an
// ended lesson, the review prompt, the quick-action host, the non-fatal integrity report,
// and the random draws of the stack. Each is a narrow interface with its provider; tests put
// recording fakes in place.
#include "api/treats/treats_config.h"
#include "api/treats/treats_models.h"
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "services/firebase/crashlytics_service.h"
#include "shared/services/app_shortcuts/app_shortcuts_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace tavirol {

// The treats engine as the end of a lesson reports to it (the composition root binds the engine).
class LessonTreatsReporter {
public:
    virtual ~LessonTreatsReporter() = default;
    // Reports a finished lesson; gives the awards it earned.
    virtual QCoro::Task<std::vector<TreatAward>> reportSessionFinished(std::int64_t answers, bool completed,
                                                                       QString eventId,
                                                                       std::optional<Instant> completedAt,
                                                                       std::int64_t objectiveCorrect) = 0;
    // Refreshes the user's treats progress (started without waiting).
    virtual QCoro::Task<void> reportCurrentProgress() = 0;
    // The reward amounts the owner holds, or none before it has any.
    virtual std::optional<TreatsAmounts> currentAmounts() const = 0;
};

// Until the treats owner binds its own: no awards, no amounts.
class NoLessonTreatsReporter final : public LessonTreatsReporter {
public:
    QCoro::Task<std::vector<TreatAward>> reportSessionFinished(std::int64_t, bool, QString, std::optional<Instant>,
                                                               std::int64_t) override {
        co_return std::vector<TreatAward>{};
    }
    QCoro::Task<void> reportCurrentProgress() override { co_return; }
    std::optional<TreatsAmounts> currentAmounts() const override { return std::nullopt; }
};


// The review prompt after a lesson (ReviewService).
class LearningSessionReviewPrompt {
public:
    virtual ~LearningSessionReviewPrompt() = default;
    virtual QCoro::Task<void> requestReviewAfterLearningSession() = 0;
};

// The non-fatal report of a lesson that could not be built as planned (the crash reporter).
class LearningSessionIntegrityReporter {
public:
    virtual ~LearningSessionIntegrityReporter() = default;
    virtual QCoro::Task<void> logLearningSessionIntegrityIssue(CrashCourseFacts course, QString reason,
                                                               SessionIntegrityCounts counts) = 0;
};

// Uniform draws for the re-insertion of failed cards and the placement shuffle.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A value in [0, bound); bound is at least 1.
    virtual std::size_t below(std::size_t bound) = 0;

    // Fisher-Yates with this source's draws.
    template <class T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
    }
};

// A new generator seeded from the system for every draw.
class SystemRandomSource final : public RandomSource {
public:
    std::size_t below(std::size_t bound) override {
        std::mt19937_64 generator{std::random_device{}()};
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(generator);
    }
};

extern const Pod<LessonTreatsReporter> lessonTreatsReporterPod;
extern const Pod<LearningSessionReviewPrompt> learningSessionReviewPromptPod;
extern const Pod<LearningSessionIntegrityReporter> learningSessionIntegrityReporterPod;
extern const Pod<RandomSource> randomSourcePod;

}  // namespace tavirol
