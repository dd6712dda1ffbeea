/*
 * Connects the lesson exercises to haptics, treats, remote configuration and the profile through
 * small classes reached by pods. The getters ask the underlying service on each call and keep no
 * copy. Effects are started without waiting for them to finish.
 */
#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "shared/services/treats_service/treats_service.h"

#include "services/firebase/remote_config.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/managers/learning_manager_ports.h"
#include "shared/services/profile_service.h"

namespace tavirol {

namespace {
// A QCoro coroutine that has started runs on after its Task is destroyed, so dropping the task
// here does not cancel the haptic.
void detach(QCoro::Task<void> task) { [[maybe_unused]] QCoro::Task<void> running = std::move(task); }
}  // namespace

void LessonEffects::errorHaptic() {
    try {
        detach(appHapticsPod().error());
    } catch (...) {
    }
}

void LessonEffects::lightHaptic() {
    try {
        detach(appHapticsPod().lightImpact());
    } catch (...) {
    }
}

TreatsAmounts LessonTreatsSource::amounts() const {
    try {
        // The service is used only if it already exists; otherwise the remote amounts are
        // returned.
        if (treatsServiceProvider.isCreated()) return treatsServiceProvider().amounts();
    } catch (const std::exception&) {
        // No treats owner wired: the remote amounts stand in.
    }
    return remoteConfigPod().getTreatsConfig().amounts;
}

std::int64_t LessonTreatsSource::studyTreatsLeftToday() const {
    // Without the service the answer is 0, which caps the lesson's earnings in lessonTreatsSoFar
    // at zero, so no badge appears.
    return treatsServiceProvider.isCreated() ? treatsServiceProvider().studyTreatsLeftToday() : 0;
}

bool FirstLessonGuideSettings::guideEnabled() const { return remoteConfigPod().isFirstLessonGuideEnabled(); }
bool FirstLessonGuideSettings::isOnboardingLesson() const {
    return profileServicePod().profile().onboardingStep == OnboardingStep::learningSession;
}
std::int64_t FirstLessonGuideSettings::startedLessons() const { return profileServicePod().swipeSessionsCount(); }

const DevLogger& lessonExercisesLog() {
    static const DevLogger log(QStringLiteral("lesson_exercises"));
    return log;
}

void playLessonEffects(std::initializer_list<void (LessonEffects::*)()> effects) {
    for (const auto effect : effects) {
        // Each effect has its own guard, so one that throws does not keep the later ones from
        // playing.
        guarded(lessonExercisesLog(), QStringLiteral("Playing a lesson effect"), [effect] { (lessonEffectsPod().*effect)(); });
    }
}

const Pod<LessonEffects> lessonEffectsPod([] { return std::make_shared<LessonEffects>(); });
const Pod<LessonTreatsSource> lessonTreatsSourcePod([] { return std::make_shared<LessonTreatsSource>(); });
const Pod<FirstLessonGuideSettings> firstLessonGuideSettingsPod([] { return std::make_shared<FirstLessonGuideSettings>(); });
const Pod<ExerciseTimings> exerciseTimingsPod([] { return std::make_shared<ExerciseTimings>(); });

}  // namespace tavirol
