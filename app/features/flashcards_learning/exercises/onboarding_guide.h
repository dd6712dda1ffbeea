#pragma once
// The onboarding guide over the placement test: a hand and a hint, first to turn the card
// (step flip), then to swipe it (step swipe). The steps belong to the onboarding; the guide
// reads them through onboardingGuidePod and follows the placement test's stack state.
#include "base/di/pod.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class DebounceTimer;
class FlashcardsStackState;

enum class OnboardingGuideStep { none, flip, swipe };

// The guide's part of the onboarding state, and the two hooks the placement test's cards run.
class OnboardingGuideState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual OnboardingGuideStep guideStep() const = 0;
    // Set once the guide has been finished.
    virtual bool guideStepRead() const = 0;
    // After a flip of a card: flip becomes swipe a moment later, if it is still flip then.
    virtual void afterFlip() = 0;
    // After a swipe of a card: swipe ends the guide and marks it read.
    virtual void afterSwipe() = 0;

signals:
    void changed();
};

// The steps kept in memory by themselves (the card tests' stand-in; the application reads
// the onboarding view model's steps through onboardingGuidePod): flip at the start; the
// delay after a flip comes from exerciseTimingsPod.
class OnboardingGuideSteps final : public OnboardingGuideState {
    Q_OBJECT
public:
    explicit OnboardingGuideSteps(QObject* parent = nullptr);
    ~OnboardingGuideSteps() override;
    OnboardingGuideStep guideStep() const override { return step_; }
    bool guideStepRead() const override { return read_; }
    void afterFlip() override;
    void afterSwipe() override;

private:
    OnboardingGuideStep step_ = OnboardingGuideStep::flip;
    bool read_ = false;
    std::unique_ptr<DebounceTimer> flipDelay_;
};

extern const Pod<OnboardingGuideState> onboardingGuidePod;

// What the guide shows for the onboarding state and the stack state.
class OnboardingGuideModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* stackState READ stackState WRITE setStackState NOTIFY changed)
    // "flip", "swipe" or "none" ("none" also once the guide was read).
    Q_PROPERTY(QString step READ stepName NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // The hand: always in the flip step; in the swipe step only while the user is not dragging.
    Q_PROPERTY(bool handVisible READ handVisible NOTIFY changed)
    Q_PROPERTY(QString hintKey READ hintKey NOTIFY changed)
    Q_PROPERTY(QStringList hintArgs READ hintArgs NOTIFY changed)
public:
    explicit OnboardingGuideModel(QObject* parent = nullptr);

    QObject* stackState() const;
    void setStackState(QObject* state);
    OnboardingGuideStep step() const;
    QString stepName() const;
    bool shown() const { return step() != OnboardingGuideStep::none; }
    bool handVisible() const;
    QString hintKey() const;
    QStringList hintArgs() const;

signals:
    void changed();

private:
    std::shared_ptr<OnboardingGuideState> state_;
    QPointer<FlashcardsStackState> stack_;
};

}  // namespace tavirol
