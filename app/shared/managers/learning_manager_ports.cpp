/*
 * Supplies the default providers for the lesson's outside interfaces. The review prompt and the
 * integrity report are passed on to app-wide services, the treats reporter gives nothing, and
 * random draws come from a system-seeded generator. Each adapter fetches its service through that
 * service's pod on every call, so it holds no reference between lessons.
 */
#include "shared/managers/learning_manager_ports.h"

#include "shared/services/review_service.h"

namespace tavirol {

namespace {

class ReviewServicePrompt final : public LearningSessionReviewPrompt {
public:
    QCoro::Task<void> requestReviewAfterLearningSession() override {
        QCoro::Task<void> asking = reviewServicePod().requestReviewAfterLearningSession();
        co_await asking;
    }
};

class CrashlyticsIntegrityReporter final : public LearningSessionIntegrityReporter {
public:
    QCoro::Task<void> logLearningSessionIntegrityIssue(CrashCourseFacts course, QString reason,
                                                       SessionIntegrityCounts counts) override {
        QCoro::Task<void> report =
            crashlyticsServicePod().logLearningSessionIntegrityIssue(std::move(course), std::move(reason), counts);
        // The task is a local of this coroutine, so it stays alive until the wait ends.
        co_await report;
    }
};

}  // namespace

const Pod<LessonTreatsReporter> lessonTreatsReporterPod([] { return std::make_shared<NoLessonTreatsReporter>(); });
const Pod<LearningSessionReviewPrompt> learningSessionReviewPromptPod(
    [] { return std::make_shared<ReviewServicePrompt>(); });
const Pod<LearningSessionIntegrityReporter> learningSessionIntegrityReporterPod(
    [] { return std::make_shared<CrashlyticsIntegrityReporter>(); });
const Pod<RandomSource> randomSourcePod([] { return std::make_shared<SystemRandomSource>(); });

}  // namespace tavirol
