/*
 * Links the lesson screen to the lesson engine. Answers, undos and settings go to the engine, and
 * its changed signal returns to onEngineChanged, which refreshes the card stack, times milestones
 * and starts the move to the results when the cards run out. Audio follows the user's sound switch
 * and is closed on leaving. Several steps are coroutines that can outlast this object, so they
 * hold the engine or the sounds by shared pointer and check the shared alive_ flag before touching
 * members after a wait.
 */
#include "features/flashcards_learning/flashcards_learning_view_model.h"

#include "base/async/sleep.h"
#include "core/navigation/app_navigation.h"
#include "features/flashcards_learning_card/term_card_speech.h"
#include "services/logger/logger_service.h"
#include "shared/components/lesson_engine.h"
#include "shared/components/open_term_view_sheet.h"
#include "shared/helpers/guarded.h"
#include "shared/services/user_preference_service.h"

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
    // The engine is a by-value parameter and so lives in the coroutine's frame, which keeps it
    // usable after the view model that started this is gone.
    try {
        auto ending = engine->endSession();
        co_await ending;
    } catch (const std::exception& e) {
        flashcardsLearningViewModelLog().warning(QStringLiteral("Ending the lesson on leaving failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    engine->clearLearningStack();
}

// The user's sound switch; on when the preferences cannot be read (their default).
bool soundsEnabled() {
    return guarded(flashcardsLearningViewModelLog(), QStringLiteral("Reading the sound switch"),
                   [] { return userPreferencesPod().state().enableSounds; }, true);
}

// The top card's single term, or none (no card, or a match-pairs card).
WordRef topTerm(const LessonEngine& engine) {
    // The top card is the last in the list. The empty check must come first, as back() on an empty
    // container is undefined.
    if (engine.cards().empty() || !engine.cards().back()) return nullptr;
    return engine.cards().back()->word();
}

bool isTermCard(RepetitionWordCardType type) {
    return type == RepetitionWordCardType::originFirst || type == RepetitionWordCardType::translationFirst ||
           type == RepetitionWordCardType::soundOnly;
}

}  // namespace

const Pod<LessonSounds> lessonSoundsPod([] { return std::make_shared<LessonSounds>(); });

FlashcardsLearningViewModel::FlashcardsLearningViewModel(QObject* parent)
    : FlashcardsStackSource(parent), engine_(lessonEnginePod.get()) {
    milestoneTimer_.setSingleShot(true);
    // blocked() is read from the engine, so each change is passed on as the base class's signal
    // too.
    connect(this, &FlashcardsLearningViewModel::changed, this, &FlashcardsStackSource::blockedChanged);
    connect(engine_.get(), &LessonEngine::changed, this, &FlashcardsLearningViewModel::onEngineChanged);
    connect(&appNavigationPod(), &AppNavigation::changed, this, &FlashcardsLearningViewModel::onNavigationChanged);
    // Read before the audio starts: it decides whether a session is begun below and is the value
    // onPreferencesChanged compares with.
    soundsOn_ = soundsEnabled();
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Following the sound switch"), [this] {
        connect(&userPreferencesPod(), &UserPreferenceService::changed, this,
                &FlashcardsLearningViewModel::onPreferencesChanged);
    });
    // A lesson without its audio session still runs.
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Starting the lesson's audio"), [this] {
        if (soundsOn_) lessonSoundsPod().beginLearningSession();
        lessonSoundsPod().prepareLessonSoundEffects();
    });
    // The engine may hold cards from before the connection above, so the first fill cannot wait
    // for its signal.
    stack_.update(engine_->cards(), engine_->cardsRevision());
    updatePrefetchTermIds();
}

// The flag goes down first, so a coroutine resuming later leaves this object alone. The two tasks
// are dropped unawaited: QCoro starts them at once and lets them finish on their own, and
// endAndClear holds its own reference to the engine.
FlashcardsLearningViewModel::~FlashcardsLearningViewModel() {
    *alive_ = false;
    milestoneTimer_.stop();
    [[maybe_unused]] QCoro::Task<void> ending = lessonSoundsPod().endLearningSession();
    [[maybe_unused]] QCoro::Task<void> leaving = endAndClear(engine_);
}

int FlashcardsLearningViewModel::progressTotal() const { return static_cast<int>(engine_->plannedCardsCount()); }
int FlashcardsLearningViewModel::progressValue() const {
    // Cards left are subtracted from cards planned: 10 planned and 7 left give 3, shown as "3/10".
    // More cards left than planned would go below zero, hence the floor.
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

// A failed reading counts as an ordinary lesson, which keeps the settings visible and sends the
// user to the results screen.
bool FlashcardsLearningViewModel::isFirstLesson() const {
    return guarded(flashcardsLearningViewModelLog(), QStringLiteral("Reading whether this is the onboarding's lesson"),
                   [] { return lessonOnboardingPod().isFirstLesson(); }, false);
}

bool FlashcardsLearningViewModel::canSpeak() const {
    return engine_->getTextAndLanguageToPlay(stackState_.frontSide()).has_value();
}

bool FlashcardsLearningViewModel::canShowDetails() const {
    if (blocked()) return false;
    const WordRef term = topTerm(*engine_);
    return term && term->information.has_value();
}

bool FlashcardsLearningViewModel::openDetails() {
    if (!canShowDetails()) return false;
    // canShowDetails has just established both the term and its information, so the dereferences
    // here hold.
    const WordRef term = topTerm(*engine_);
    const TermInformation information = *term->information;
    return guarded(flashcardsLearningViewModelLog(), QStringLiteral("Opening the term's details"), [this, &term, &information] {
        termSheetPresenterPod().openInformationSheet(this, *term, information, {});
        return true;
    }, false);
}

// Collects term ids in stack order, skipping empty cards, other card types and repeats, since
// several cards can share a term.
void FlashcardsLearningViewModel::updatePrefetchTermIds() {
    QVariantList ids;
    for (const CardRef& card : engine_->cards()) {
        if (!card || !isTermCard(card->type())) continue;
        const WordRef term = card->word();
        if (!term) continue;
        const QVariant id = QVariant::fromValue<qint64>(term->id);
        if (!ids.contains(id)) ids.push_back(id);
    }
    // The engine changes far more often than the set of terms need do; an equal list emits
    // nothing, so listeners do not start over.
    if (ids == prefetchTermIds_) return;
    prefetchTermIds_ = std::move(ids);
    emit prefetchTermIdsChanged();
}

void FlashcardsLearningViewModel::onPreferencesChanged() {
    const bool on = soundsEnabled();
    // Goes on only when the switch has flipped, so a change to another preference neither reopens
    // nor closes the session.
    if (on == soundsOn_) return;
    soundsOn_ = on;
    if (on) {
        guarded(flashcardsLearningViewModelLog(), QStringLiteral("Opening the learning audio session"),
                [] { lessonSoundsPod().beginLearningSession(); });
        return;
    }
    // The lambda captures nothing and takes the sounds as a parameter: captures would die with the
    // temporary lambda at the first suspension, while parameters are kept in the coroutine's
    // frame.
    [[maybe_unused]] auto closing = [](std::shared_ptr<LessonSounds> sounds) -> QCoro::Task<void> {
        try {
            auto ending = sounds->endLearningSession();
            co_await ending;
        } catch (const std::exception& e) {
            flashcardsLearningViewModelLog().warning(QStringLiteral("Ending the audio session failed: ") + QString::fromUtf8(e.what()));
        }
    }(lessonSoundsPod.get());
}

// Silences the spoken word first and then waits, so that the two sounds do not overlap. A failed
// stop is logged and the milestone sound still follows. It uses no members, so it may outlive the
// view model.
QCoro::Task<void> FlashcardsLearningViewModel::playMilestoneAppearanceSound(std::shared_ptr<LessonSounds> sounds) {
    try {
        auto stopping = sounds->stopWordPlayer();
        co_await stopping;
    } catch (const std::exception& e) {
        flashcardsLearningViewModelLog().warning(QStringLiteral("Stopping the pronunciation failed: ") + QString::fromUtf8(e.what()));
    }
    auto waiting = sleepAtLeast(kComboSoundDelay);
    co_await waiting;
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Playing the milestone sound"), [&sounds] { sounds->playComboSound(); });
}

void FlashcardsLearningViewModel::onEngineChanged() {
    // The stack and the ids are brought up to date before changed goes out, so listeners read the
    // new cards.
    stack_.update(engine_->cards(), engine_->cardsRevision());
    updatePrefetchTermIds();
    emit changed();
    // The engine can signal several times while one milestone is showing; comparing counts keeps
    // its timer from restarting and its sound from repeating.
    if (const auto m = engine_->activeMilestone(); m && m->count != lastShownMilestone_) handleMilestoneShown(m->count);
    // An empty stack is not enough to finish: a card still completing or a milestone on screen
    // holds the redirect back, and the engine's next change tries again.
    if (engine_->isActive() && engine_->cards().empty() && !engine_->isCompletingCard() && !engine_->activeMilestone()) {
        [[maybe_unused]] QCoro::Task<void> redirect = redirectToResults(true);
    }
}

void FlashcardsLearningViewModel::handleMilestoneShown(int count) {
    lastShownMilestone_ = count;
    milestoneTimer_.stop();
    auto alive = alive_;
    auto engine = engine_;
    // Captures the engine and the count rather than this, so a late callback can tell whether its
    // own milestone is still up or has given way to another.
    const auto stillShowing = [engine, count] {
        const auto m = engine->activeMilestone();
        return m && m->count == count;
    };
    // Left to the next turn of the event loop and checked again there, because the milestone may
    // be dismissed in between.
    QTimer::singleShot(0, this, [alive, stillShowing] {
        if (*alive && stillShowing()) {
            [[maybe_unused]] QCoro::Task<void> sound = playMilestoneAppearanceSound(lessonSoundsPod.get());
        }
    });
    // Removes the handler of the previous milestone, which holds an older count; otherwise the
    // connections would pile up with each milestone.
    milestoneTimer_.disconnect();
    connect(&milestoneTimer_, &QTimer::timeout, this, [this, count, stillShowing] {
        if (stillShowing()) engine_->dismissActiveMilestone(count);
    });
    milestoneTimer_.start(milestoneDisplayMs_);
}

// Closes the audio, ends the lesson, then navigates. Either of the first two may fail and is
// logged without keeping the user on the screen. redirecting_ turns away the calls that engine
// changes can cause during the waits.
QCoro::Task<void> FlashcardsLearningViewModel::redirectToResults(bool sessionEnded) {
    if (!*alive_ || redirecting_) co_return;
    redirecting_ = true;
    // Copies for use after the waits, when this object may be gone; members are not read again
    // until the flag has been checked.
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
    // Checked once more, since navigating can destroy this view model.
    if (*alive) redirecting_ = false;
}

void FlashcardsLearningViewModel::back() {
    // An open milestone or a busy engine swallows the back action. After that, a first lesson
    // leaves without a question, a lesson without answers goes straight home, and any other asks
    // first.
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
    // The modal's task already runs at this point, so the signal follows the request to open it
    // and comes before the user's choice.
    emit confirmationOpened();
    const QVariant result = co_await opening;
    if (!*alive) co_return;
    // Any other result, such as a plain dismissal, leaves the lesson as it was.
    if (result.toString() == QLatin1String("goBack")) {
        auto redirect = redirectToResults(false);
        co_await redirect;
    }
}

// An answer or an undo the engine refuses is logged; the card stays where it is.
void FlashcardsLearningViewModel::swipeLeft() {
    if (blocked()) return;
    // Set before the engine is told, so whatever reacts to its change does not read the side left
    // by the answered card.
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
    // Nothing can be undone before the first answer or while the engine is busy.
    if (!canUndo()) return;
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Undoing the last answer"), [this] { engine_->undoAction(); });
}

void FlashcardsLearningViewModel::listenAgain() {
    if (blocked()) return;
    // The side showing decides what is spoken; with nothing to say for it the call ends quietly.
    const auto said = engine_->getTextAndLanguageToPlay(stackState_.frontSide());
    if (!said) return;
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Speaking the card again"),
            [&said] { termSpeakerPod().play(said->first, said->second, true); });
}

void FlashcardsLearningViewModel::openSettings() {
    if (blocked() || milestoneShowing()) return;
    // The flag is raised only after a successful push, so a refused one does not make
    // onNavigationChanged apply settings later.
    if (appNavigationPod().pushNamed(QStringLiteral("flashcardsLearningSettings"))) settingsOpen_ = true;
}

void FlashcardsLearningViewModel::onNavigationChanged() {
    if (!settingsOpen_) return;
    // Navigation also changes while the settings are open; they count as closed once their route
    // has left the root stack.
    if (appNavigationPod().rootStackNames().contains(QStringLiteral("flashcardsLearningSettings"))) return;
    // Lowered before the settings are applied, so further navigation changes do not apply them
    // twice.
    settingsOpen_ = false;
    // Settings the engine cannot take leave the lesson as it was.
    guarded(flashcardsLearningViewModelLog(), QStringLiteral("Applying the changed lesson settings"),
            [this] { engine_->applyChangedSettings(); });
}

}  // namespace tavirol
