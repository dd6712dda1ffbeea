/*
 * Moves the guide from flip to swipe to none, and turns that state into what the view shows.
 * OnboardingGuideSteps changes the steps through its two hooks, and a swipe counts only after the
 * delayed move out of flip. OnboardingGuideModel keeps no step of its own: it computes its values
 * on each read and forwards the changed signals of the guide state and the card stack.
 */
#include "features/flashcards_learning/exercises/onboarding_guide.h"

#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "features/flashcards_learning/flashcards_stack.h"
#include "shared/helpers/debounce_timer.h"

namespace tavirol {

OnboardingGuideSteps::OnboardingGuideSteps(QObject* parent)
    : OnboardingGuideState(parent), flipDelay_(debounceTimersPod().create()) {}

// The delayed step captures this, so it is cancelled before the object goes.
OnboardingGuideSteps::~OnboardingGuideSteps() { flipDelay_->cancel(); }

void OnboardingGuideSteps::afterFlip() {
    // A flip while a delay runs leaves that delay alone: the step moves once.
    if (step_ != OnboardingGuideStep::flip || flipDelay_->isPending()) return;
    flipDelay_->start(exerciseTimingsPod().onboardingFlipDelayMs, [this] {
        if (step_ != OnboardingGuideStep::flip) return;
        step_ = OnboardingGuideStep::swipe;
        read_ = false;
        emit changed();
    });
}

// Swipes made during the flip step, including its delay, are ignored.
void OnboardingGuideSteps::afterSwipe() {
    if (step_ != OnboardingGuideStep::swipe) return;
    step_ = OnboardingGuideStep::none;
    read_ = true;
    emit changed();
}

OnboardingGuideModel::OnboardingGuideModel(QObject* parent) : QObject(parent), state_(onboardingGuidePod.get()) {
    connect(state_.get(), &OnboardingGuideState::changed, this, &OnboardingGuideModel::changed);
}

QObject* OnboardingGuideModel::stackState() const { return stack_.data(); }

// An object of another type casts to null and so detaches the current stack, as passing null does.
void OnboardingGuideModel::setStackState(QObject* object) {
    auto* stack = qobject_cast<FlashcardsStackState*>(object);
    if (stack == stack_) return;
    // Drops all connections from the old stack to this model, so its drags no longer refresh the
    // guide.
    if (stack_) disconnect(stack_, nullptr, this, nullptr);
    stack_ = stack;
    if (stack_) connect(stack_, &FlashcardsStackState::changed, this, &OnboardingGuideModel::changed);
    emit changed();
}

// The read flag wins over the stored step, and the other getters go through here, so they agree
// once the guide is read.
OnboardingGuideStep OnboardingGuideModel::step() const {
    return state_->guideStepRead() ? OnboardingGuideStep::none : state_->guideStep();
}

QString OnboardingGuideModel::stepName() const {
    switch (step()) {
        case OnboardingGuideStep::flip: return QStringLiteral("flip");
        case OnboardingGuideStep::swipe: return QStringLiteral("swipe");
        case OnboardingGuideStep::none: break;
    }
    return QStringLiteral("none");
}

bool OnboardingGuideModel::handVisible() const {
    switch (step()) {
        case OnboardingGuideStep::flip: return true;
        // Without a stack, or after it was destroyed and the QPointer became null, the hand stays
        // visible.
        case OnboardingGuideStep::swipe: return !(stack_ && stack_->isDragging());
        case OnboardingGuideStep::none: break;
    }
    return false;
}

QString OnboardingGuideModel::hintKey() const {
    switch (step()) {
        case OnboardingGuideStep::flip: return QStringLiteral("onboarding.guide.flip");
        case OnboardingGuideStep::swipe: return QStringLiteral("onboarding.guide.swipe");
        case OnboardingGuideStep::none: break;
    }
    return {};
}

QStringList OnboardingGuideModel::hintArgs() const {
    // The placement test asks about five words.
    return step() == OnboardingGuideStep::swipe ? QStringList{QStringLiteral("5")} : QStringList{};
}

}  // namespace tavirol
