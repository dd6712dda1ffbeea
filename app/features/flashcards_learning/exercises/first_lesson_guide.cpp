/*
 * Turns signals from the lesson engine and the stack state into moves of a tap, swipe, done state
 * machine, and supplies the curves of its demonstration. The signal handlers update the notifier
 * first and then call reconsider, which compares a snapshot of the inputs with the previous one.
 * Only a difference restarts the idle timer and emits changed. When the timer fires, it goes
 * through replay, the same path QML uses.
 */
#include "features/flashcards_learning/exercises/first_lesson_guide.h"

#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "features/flashcards_learning/flashcards_stack.h"
#include "features/flashcards_learning_card/term_flashcard.h"
#include "shared/components/lesson_engine.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/helpers/guarded.h"
#include "shared/helpers/styled_text.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

namespace {
const DevLogger& firstLessonGuideLog() {
    static const DevLogger log(QStringLiteral("first_lesson_guide"));
    return log;
}
}  // namespace

// Settings that cannot be read leave the guide off.
FirstLessonGuideNotifier::FirstLessonGuideNotifier() {
    guarded(firstLessonGuideLog(), QStringLiteral("Reading the first-lesson guide settings"), [this] {
        const FirstLessonGuideSettings& s = firstLessonGuideSettingsPod();
        const bool enabled = s.guideEnabled();
        const std::int64_t started = s.startedLessons();
        // With three started lessons outside onboarding the step begins at done while idleHelp_ is
        // true, so the guide stays hidden until an idle replay.
        step_ = enabled && (s.isOnboardingLesson() || started < 2) ? FirstLessonGuideStep::tap : FirstLessonGuideStep::done;
        idleHelp_ = enabled && started < 6;
    });
}

void FirstLessonGuideNotifier::cardFlipped() {
    // A flip counts only during tap, so turning a card after done does not bring the guide back.
    if (step_ == FirstLessonGuideStep::tap) step_ = FirstLessonGuideStep::swipe;
}
void FirstLessonGuideNotifier::cardSwiped() { step_ = FirstLessonGuideStep::done; }
void FirstLessonGuideNotifier::replay(bool backShown) {
    step_ = backShown ? FirstLessonGuideStep::swipe : FirstLessonGuideStep::tap;
}

namespace FirstLessonGuideCurves {
namespace {
double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }
// Runs from 0 at a to 1 at b and holds those values outside, so adding and subtracting calls
// builds ramps with level stretches between them.
double ease(double x, double a, double b) { return easeInOut(std::clamp((x - a) / (b - a), 0.0, 1.0)); }
}  // namespace
double tapDemoPress(double x) { return ease(x, 0.20, 0.32) - ease(x, 0.32, 0.46); }
double swipeDemoPress(double x) { return ease(x, 0.02, 0.08) - ease(x, 0.96, 1.0); }
// Swings to 1 by 0.24, back to 0 by 0.48, to -1 by 0.72 and home by 0.96. At x = 0.8 the terms
// give 1 - 1 - 1 + 0 = -1.
double swipeDemoNudge(double x) {
    return ease(x, 0.08, 0.24) - ease(x, 0.36, 0.48) - ease(x, 0.56, 0.72) + ease(x, 0.84, 0.96);
}
}  // namespace FirstLessonGuideCurves

FirstLessonGuideModel::FirstLessonGuideModel(QObject* parent)
    : QObject(parent), engine_(lessonEnginePod.get()), idle_(debounceTimersPod().create()) {
    connect(engine_.get(), &LessonEngine::changed, this, &FirstLessonGuideModel::onEngineChanged);
    enabled_ = guarded(firstLessonGuideLog(), QStringLiteral("Reading the first-lesson guide switch"),
                       [] { return firstLessonGuideSettingsPod().guideEnabled(); }, false);
    // The count at creation is the baseline, so answers given earlier are not taken for a swipe.
    answered_ = engine_->answeredCount();
    topWasTerm_ = guideCardOnTop();
    reconsider();
}

// The timer's callback captures this, so a pending one must not outlive the model.
FirstLessonGuideModel::~FirstLessonGuideModel() { idle_->cancel(); }

QString FirstLessonGuideModel::stepName() const {
    switch (step()) {
        case FirstLessonGuideStep::tap: return QStringLiteral("tap");
        case FirstLessonGuideStep::swipe: return QStringLiteral("swipe");
        case FirstLessonGuideStep::done: return QStringLiteral("done");
    }
    return {};
}

bool FirstLessonGuideModel::guideCardOnTop() const {
    if (!engine_->isActive() || engine_->activeMilestone() || engine_->isCompletingCard()) return false;
    const auto& cards = engine_->cards();
    if (cards.empty() || !cards.back()) return false;
    return TermFlashcardRules::typeOf(cards.back()->type()) != TermFlashcardType::empty;
}

// Looser than guideCardOnTop: an active milestone or a card being completed does not hide the
// button.
bool FirstLessonGuideModel::buttonVisible() const {
    const auto& cards = engine_->cards();
    return enabled_ && engine_->isActive() && !cards.empty() && cards.back() &&
           TermFlashcardRules::typeOf(cards.back()->type()) != TermFlashcardType::empty;
}

bool FirstLessonGuideModel::isVisible() const {
    return guideCardOnTop() && !(state_ && state_->isDragging()) && step() != FirstLessonGuideStep::done;
}

QString FirstLessonGuideModel::captionMarkup(const QString& hint, const QColor& primary) const {
    QString out;
    for (const auto& span : InlineFormattedTextParser::parse(hint, true)) {
        // Escaped before the tags are added, so a "<" in the hint shows as text and only the tags
        // made here act as markup.
        const QString text = span.text.toHtmlEscaped();
        switch (span.style) {
            case InlineFormattedTextParser::SpanStyle::primary:
                out += QStringLiteral("<span style=\"color:%1; font-weight:700\">%2</span>").arg(primary.name(), text);
                break;
            case InlineFormattedTextParser::SpanStyle::bold: out += QStringLiteral("<b>%1</b>").arg(text); break;
            case InlineFormattedTextParser::SpanStyle::italic: out += QStringLiteral("<i>%1</i>").arg(text); break;
            default: out += text;
        }
    }
    return out;
}

void FirstLessonGuideModel::setNudge(double v) {
    if (v == nudge_) return;
    nudge_ = v;
    emit nudgeChanged();
}

QObject* FirstLessonGuideModel::stackState() const { return state_.data(); }

void FirstLessonGuideModel::setStackState(QObject* object) {
    auto* state = qobject_cast<FlashcardsStackState*>(object);
    if (state == state_) return;
    // Without this, the previous stack state would go on calling onStackStateChanged.
    if (state_) disconnect(state_, nullptr, this, nullptr);
    state_ = state;
    if (state_) {
        // Starting from the side now shown keeps a card that is already turned from counting as a
        // fresh flip.
        lastFront_ = state_->frontSide();
        connect(state_, &FlashcardsStackState::changed, this, &FirstLessonGuideModel::onStackStateChanged);
    }
    emit inputsChanged();
    reconsider();
}

void FirstLessonGuideModel::onEngineChanged() {
    // A new answer while a term card was on top: the card was swiped.
    const std::size_t answered = engine_->answeredCount();
    if (answered > answered_ && topWasTerm_) notifier_.cardSwiped();
    answered_ = answered;
    // guideCardOnTop is false while a card is being completed, so the earlier value is carried
    // through that phase. An answer that is counted only then is still credited to the term card.
    // The test above must run first, as it needs the value from before this change.
    topWasTerm_ = guideCardOnTop() || (topWasTerm_ && engine_->isCompletingCard());
    reconsider();
}

void FirstLessonGuideModel::onStackStateChanged() {
    const bool front = state_->frontSide();
    if (front != lastFront_) {
        lastFront_ = front;
        if (!front) notifier_.cardFlipped();
    }
    reconsider();
}

void FirstLessonGuideModel::cardSwiped() {
    notifier_.cardSwiped();
    reconsider();
}

void FirstLessonGuideModel::replay(bool backShown) {
    notifier_.replay(backShown);
    reconsider();
}

void FirstLessonGuideModel::reconsider() {
    const bool dragging = state_ && state_->isDragging();
    const auto& cards = engine_->cards();
    const IdleInputs inputs{cards.empty() ? nullptr : cards.back().get(), state_ && !state_->frontSide(), step(),
                            guideCardOnTop(), dragging};
    // lastInputs_ starts empty, so the first call gets past this check whatever the inputs are.
    if (inputs == lastInputs_) return;
    lastInputs_ = inputs;
    idle_->cancel();
    if (notifier_.idleHelpAllowed() && !idleReplayed_ && step() == FirstLessonGuideStep::done && guideCardOnTop() && !dragging) {
        idle_->start(exerciseTimingsPod().guideIdleMs, [this] {
            // Set before replay, which enters reconsider again; once the step returns to done, the
            // flag stops a second idle replay from being scheduled.
            idleReplayed_ = true;
            replay(state_ && !state_->frontSide());
        });
    }
    emit changed();
}

}  // namespace tavirol
