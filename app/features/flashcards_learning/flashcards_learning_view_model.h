#pragma once
// The lesson screen's decisions: progress, what blocks touches, the back rule (home before
// the first answer, the confirmation sheet after it, at once during the onboarding's first
// lesson), the milestone display (its sound after the frame, dismissed after 1600 ms), the
// automatic end (active, empty stack, not busy, no milestone), the one redirect to the
// results, and leaving (the lesson record ended, then the engine's stack cleared). The
// learning audio session is open while sounds are on: begun at the opening only with sounds
// on, ended and begun again as the sound switch turns, ended at the redirect and on leaving.
#include "base/di/pod.h"
#include "features/flashcards_learning/flashcards_stack.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <chrono>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

class LessonEngine;

// The onboarding's part in a lesson: whether this is its first lesson, and the hand-over at
// its end. The onboarding view model serves it (features/onboarding).
class LessonOnboarding {
public:
    virtual ~LessonOnboarding() = default;
    virtual bool isFirstLesson() const = 0;
    virtual void completeOnboardingLearningSession(bool sessionEnded) = 0;
};

// The lesson's audio: the platform audio session and the lesson's sound effects. By default
// silent.
class LessonSounds {
public:
    virtual ~LessonSounds() = default;
    virtual void beginLearningSession() {}
    virtual QCoro::Task<void> endLearningSession() { co_return; }
    virtual void prepareLessonSoundEffects() {}
    // The milestone's two steps: the pronunciation stopped, then (40 ms later) the combo sound.
    virtual QCoro::Task<void> stopWordPlayer() { co_return; }
    virtual void playComboSound() {}
};

extern const Pod<LessonOnboarding> lessonOnboardingPod;
extern const Pod<LessonSounds> lessonSoundsPod;

class FlashcardsLearningViewModel : public tavirol::FlashcardsStackSource {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(int progressTotal READ progressTotal NOTIFY changed)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY changed)
    Q_PROPERTY(bool milestoneShowing READ milestoneShowing NOTIFY changed)
    Q_PROPERTY(int milestoneCount READ milestoneCount NOTIFY changed)
    Q_PROPERTY(bool noAnswerYet READ noAnswerYet NOTIFY changed)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool settingsVisible READ settingsVisible NOTIFY changed)
    Q_PROPERTY(bool canSpeak READ canSpeak NOTIFY changed)
    // The top card's term has linked dictionary details and nothing blocks.
    Q_PROPERTY(bool canShowDetails READ canShowDetails NOTIFY changed)
    // How long a milestone shows, in milliseconds.
    Q_PROPERTY(int milestoneDisplayMs MEMBER milestoneDisplayMs_ NOTIFY changed)
public:
    static constexpr int kMilestoneDisplayMs = 1600;

    explicit FlashcardsLearningViewModel(QObject* parent = nullptr);
    ~FlashcardsLearningViewModel() override;

    int progressValue() const;
    int progressTotal() const;
    QString progressLabel() const;
    bool blocked() const override;
    bool milestoneShowing() const;
    int milestoneCount() const;
    bool noAnswerYet() const;
    bool canUndo() const;
    bool settingsVisible() const;
    bool canSpeak() const;
    bool canShowDetails() const;
    // The ids of the terms of every term card of the lesson, not only the visible ones.
    QVariantList prefetchTermIds() const override { return prefetchTermIds_; }
    FlashcardsStackModel& stack() { return stack_; }
    FlashcardsStackState& stackState() { return stackState_; }
    QObject* stackObject() override { return &stack_; }
    QObject* stackStateObject() override { return &stackState_; }
    bool isRedirecting() const { return redirecting_; }

    // The back arrow and the platform's back.
    Q_INVOKABLE void back();
    void swipeLeft() override;
    void swipeRight() override;
    Q_INVOKABLE void undo();
    // Speaks the shown side of the top card again (the translation on a translation-first front).
    Q_INVOKABLE void listenAgain();
    // Opens the details sheet of the top card's term; false when there is nothing to open.
    Q_INVOKABLE bool openDetails();
    // Pushes the lesson settings; the lesson takes the changes when that page closes.
    Q_INVOKABLE void openSettings();
    // Ends the lesson and goes to the results (or hands over to the onboarding).
    QCoro::Task<void> redirectToResults(bool sessionEnded);
    // Stops the pronunciation, waits 40 ms, then plays the combo sound.
    static QCoro::Task<void> playMilestoneAppearanceSound(std::shared_ptr<LessonSounds> sounds);
    static constexpr std::chrono::milliseconds kComboSoundDelay{40};

signals:
    void changed();
    // A left swipe: the progress bar plays its failure animation.
    void failureAnimation();
    // The confirmation sheet was opened (tests wait for it).
    void confirmationOpened();

private:
    // The onboarding's first lesson; not when that cannot be read.
    bool isFirstLesson() const;
    void onEngineChanged();
    void handleMilestoneShown(int count);
    QCoro::Task<void> askToLeave();
    void onNavigationChanged();
    void onPreferencesChanged();
    void updatePrefetchTermIds();

    std::shared_ptr<LessonEngine> engine_;
    FlashcardsStackModel stack_;
    FlashcardsStackState stackState_;
    bool redirecting_ = false;
    std::optional<int> lastShownMilestone_;
    QTimer milestoneTimer_;
    int milestoneDisplayMs_ = kMilestoneDisplayMs;
    bool settingsOpen_ = false;
    bool soundsOn_ = false;
    QVariantList prefetchTermIds_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavirol
