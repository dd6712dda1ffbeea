#include "features/flashcards_learning/flashcards_learning_view_model.h"

#include "core/navigation/app_navigation.h"
#include "features/flashcards_learning_card/term_card_speech.h"
#include "services/logger/logger_service.h"
#include "shared/components/lesson_engine.h"
#include "shared/helpers/guarded.h"

namespace tavirol {

namespace {

DevLogger& flashcardsLearningViewModelLog() {
    static DevLogger l(QStringLiteral("FlashcardsLearning"));
    return l;
}

void goToResults(bool sessionEnded) {
    appNavigationPod().goNamed(QStringLiteral("flashcardsLearningResult"),
                               {{QStringLiteral("sessionEnded"), sessionEnded ? QStringLiteral("true") : QStringLiteral("false")}});
}


// Ends the lesson record, then clears the engine's stack; a failed end leaves the stack.
QCoro::Task<void> endAndClear(std::shared_ptr<LessonEngine> engine) {
    try {
        auto ending = engine->endSession();
        co_await ending;
    } catch (const std::exception& e) {
        flashcardsLearningViewModelLog().warning(QStringLiteral("Ending the lesson on leaving failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    engine->clearLearningStack();
}

}  // namespace

const Pod<LessonSounds> lessonSoundsPod([] { return std::make_shared<LessonSounds>(); });

FlashcardsLearningViewModel::FlashcardsLearningViewModel(QObject* parent)
    : FlashcardsStackSource(parent), engine_(lessonEnginePod.get()) {
    milestoneTimer_.setSingleShot(true);
    connect(this, &FlashcardsLearningViewModel::changed, this, &FlashcardsStackSource::blockedChanged);
    connect(engine_.get(), &LessonEngine::changed, this, &FlashcardsLearningViewModel::onEngineChanged);
    connect(&appNavigationPod(), &AppNavigation::changed, this, &FlashcardsLearningViewModel::onNavigationChanged);
    // A lesson without its audio session still runs.
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Starting the lesson's audio"), [] {
        lessonSoundsPod().beginLearningSession();
        lessonSoundsPod().prepareLessonSoundEffects();
    });
    stack_.update(engine_->cards(), engine_->cardsRevision());
}

FlashcardsLearningViewModel::~FlashcardsLearningViewModel() {
    *alive_ = false;
    milestoneTimer_.stop();
    [[maybe_unused]] QCoro::Task<void> ending = lessonSoundsPod().endLearningSession();
    [[maybe_unused]] QCoro::Task<void> leaving = endAndClear(engine_);
}

int FlashcardsLearningViewModel::progressTotal() const { return static_cast<int>(engine_->plannedCardsCount()); }
int FlashcardsLearningViewModel::progressValue() const {
    return std::max(0, progressTotal() - static_cast<int>(engine_->cards().size()));
}
QString FlashcardsLearningViewModel::progressLabel() const {
    return QStringLiteral("%1/%2").arg(progressValue()).arg(progressTotal());
}
bool FlashcardsLearningViewModel::blocked() const { return engine_->isBusy(); }
bool FlashcardsLearningViewModel::milestoneShowing() const { return engine_->activeMilestone().has_value(); }
int FlashcardsLearningViewModel::milestoneCount() const {
    const auto m = engine_->activeMilestone();
    return m ? m->count : 0;
}
bool FlashcardsLearningViewModel::noAnswerYet() const { return engine_->answeredCount() == 0; }
bool FlashcardsLearningViewModel::canUndo() const { return !noAnswerYet() && !blocked(); }
bool FlashcardsLearningViewModel::settingsVisible() const { return !isFirstLesson(); }

bool FlashcardsLearningViewModel::isFirstLesson() const {
    return guarded(flashcardsLearningViewModelLog(), QStringLiteral("Reading whether this is the onboarding's lesson"),
                   [] { return lessonOnboardingPod().isFirstLesson(); }, false);
}

bool FlashcardsLearningViewModel::canSpeak() const {
    return engine_->getTextAndLanguageToPlay(stackState_.frontSide()).has_value();
}

void FlashcardsLearningViewModel::onEngineChanged() {
    stack_.update(engine_->cards(), engine_->cardsRevision());
    emit changed();
    if (const auto m = engine_->activeMilestone(); m && m->count != lastShownMilestone_) handleMilestoneShown(m->count);
    if (engine_->isActive() && engine_->cards().empty() && !engine_->isCompletingCard() && !engine_->activeMilestone()) {
        [[maybe_unused]] QCoro::Task<void> redirect = redirectToResults(true);
    }
}

void FlashcardsLearningViewModel::handleMilestoneShown(int count) {
    lastShownMilestone_ = count;
    milestoneTimer_.stop();
    auto alive = alive_;
    auto engine = engine_;
    const auto stillShowing = [engine, count] {
        const auto m = engine->activeMilestone();
        return m && m->count == count;
    };
    QTimer::singleShot(0, this, [alive, stillShowing] {
        if (*alive && stillShowing()) {
            [[maybe_unused]] QCoro::Task<void> sound = lessonSoundsPod().playMilestoneSound();
        }
    });
    milestoneTimer_.disconnect();
    connect(&milestoneTimer_, &QTimer::timeout, this, [this, count, stillShowing] {
        if (stillShowing()) engine_->dismissActiveMilestone(count);
    });
    milestoneTimer_.start(milestoneDisplayMs_);
}

QCoro::Task<void> FlashcardsLearningViewModel::redirectToResults(bool sessionEnded) {
    if (!*alive_ || redirecting_) co_return;
    redirecting_ = true;
    auto alive = alive_;
    auto engine = engine_;
    try {
        auto ending = lessonSoundsPod().endLearningSession();
        co_await ending;
    } catch (const std::exception& e) {
        flashcardsLearningViewModelLog().warning(QStringLiteral("Ending the audio session failed: ") + QString::fromUtf8(e.what()));
    }
    try {
        auto ending = engine->endSession();
        co_await ending;
    } catch (const std::exception& e) {
        flashcardsLearningViewModelLog().warning(QStringLiteral("Ending the lesson failed: ") + QString::fromUtf8(e.what()));
    }
    if (!*alive) co_return;
    if (isFirstLesson()) {
        lessonOnboardingPod().completeOnboardingLearningSession(sessionEnded);
    } else {
        goToResults(sessionEnded);
    }
    if (*alive) redirecting_ = false;
}

void FlashcardsLearningViewModel::back() {
    if (engine_->activeMilestone() || blocked()) return;
    if (isFirstLesson()) {
        [[maybe_unused]] QCoro::Task<void> redirect = redirectToResults(false);
        return;
    }
    if (noAnswerYet()) {
        appNavigationPod().goNamed(QStringLiteral("home"));
        return;
    }
    auto alive = alive_;
    QTimer::singleShot(0, this, [this, alive] {
        if (*alive) {
            [[maybe_unused]] QCoro::Task<void> asking = askToLeave();
        }
    });
}

QCoro::Task<void> FlashcardsLearningViewModel::askToLeave() {
    auto alive = alive_;
    auto opening = appNavigationPod().openDynamicHeightModal(
        PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/features/flashcards_learning/FlashcardsConfirmSessionEnd.qml")), {}},
        ModalRouteName::confirmExitFlashcardsLearning);
    emit confirmationOpened();
    const QVariant result = co_await opening;
    if (!*alive) co_return;
    if (result.toString() == QLatin1String("goBack")) {
        auto redirect = redirectToResults(false);
        co_await redirect;
    }
}

// An answer or an undo the engine refuses is logged; the card stays where it is.
void FlashcardsLearningViewModel::swipeLeft() {
    if (blocked()) return;
    stackState_.setSide(true);
    emit failureAnimation();
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Answering the card as not remembered"),
            [this] { engine_->dontRememberCard(); });
}

void FlashcardsLearningViewModel::swipeRight() {
    if (blocked()) return;
    stackState_.setSide(true);
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Answering the card as remembered"),
            [this] { engine_->rememberCard(); });
}

void FlashcardsLearningViewModel::undo() {
    if (!canUndo()) return;
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Undoing the last answer"), [this] { engine_->undoAction(); });
}

void FlashcardsLearningViewModel::listenAgain() {
    if (blocked()) return;
    const auto said = engine_->getTextAndLanguageToPlay(stackState_.frontSide());
    if (!said) return;
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Speaking the card again"),
            [&said] { termSpeakerPod().play(said->first, said->second, true); });
}

void FlashcardsLearningViewModel::openSettings() {
    if (blocked() || milestoneShowing()) return;
    if (appNavigationPod().pushNamed(QStringLiteral("flashcardsLearningSettings"))) settingsOpen_ = true;
}

void FlashcardsLearningViewModel::onNavigationChanged() {
    if (!settingsOpen_) return;
    if (appNavigationPod().rootStackNames().contains(QStringLiteral("flashcardsLearningSettings"))) return;
    settingsOpen_ = false;
    // Settings the engine cannot take leave the lesson as it was.
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Applying the changed lesson settings"),
            [this] { engine_->applyChangedSettings(); });
}

}  // namespace tavirol
