#pragma once
// What the exercise cards, the treat bursts and the first-lesson guide need from outside the
// lesson screen, each behind a narrow seam so that tests put fakes in its place:
// - `LessonEffects`: the short sounds and the haptics (sounds silent until the audio player
//   binds its own; haptics through AppHaptics);
// - `LessonTreatsSource`: the reward amounts and the study treats still available today;
// - `FirstLessonGuideSettings`: the remote switch and the profile's lesson counts;
// - `ExerciseTimings`: every timer of the exercises, with the durations users see.
#include "api/treats/treats_config.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <cstdint>
#include <initializer_list>

namespace tavirol {

class LessonEffects {
public:
    virtual ~LessonEffects() = default;
    virtual void playPositiveSound() {}
    virtual void playNegativeSound() {}
    virtual void playPairMatchedSound() {}
    // Cycles through the three landing sounds.
    virtual void playTreatLandSound() {}
    // Failures of the haptics are ignored.
    virtual void errorHaptic();
    virtual void lightHaptic();
};

class LessonTreatsSource {
public:
    virtual ~LessonTreatsSource() = default;
    // The treats service's amounts when it has them, else those of remote configuration.
    virtual TreatsAmounts amounts() const;
    // 0 when treats are off or the balance is not loaded.
    virtual std::int64_t studyTreatsLeftToday() const;
};

class FirstLessonGuideSettings {
public:
    virtual ~FirstLessonGuideSettings() = default;
    virtual bool guideEnabled() const;
    virtual bool isOnboardingLesson() const;
    virtual std::int64_t startedLessons() const;
};

struct ExerciseTimings {
    int autoplayMs = 500;
    int selectionMs = 90;
    int hideMs = 450;
    int finishAnimationMs = 700;
    int exitMs = 300;
    int typingAdvanceMs = 450;
    int guideIdleMs = 10000;
    // The onboarding guide: from flip to swipe after a flip.
    int onboardingFlipDelayMs = 1000;
};

// The log of the exercise cards and the lesson's celebrations and guides, where the failures
// of their seams go.
const DevLogger& lessonExercisesLog();

extern const Pod<LessonEffects> lessonEffectsPod;
extern const Pod<LessonTreatsSource> lessonTreatsSourcePod;
extern const Pod<FirstLessonGuideSettings> firstLessonGuideSettingsPod;
extern const Pod<ExerciseTimings> exerciseTimingsPod;

// Plays the effects in turn from the views' calls; a failing one is logged and the others
// still play.
void playLessonEffects(std::initializer_list<void (LessonEffects::*)()> effects);

}  // namespace tavirol
