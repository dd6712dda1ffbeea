/*
 * Works out what a lesson would hold now, exposes it to QML as a face with numbers, and starts
 * that lesson on a tap or a launch request. A change of the inputs restarts a timer, after which a
 * limited lesson is planned in place and an unlimited one in a worker. Both routes end in the same
 * data, one change signal and a fresh look at any waiting launch request. Each computation takes a
 * new generation number, so a late worker result cannot replace a newer one. The coroutines may
 * outlive the model and therefore hold its shared alive flag, which they test after waiting and
 * before touching members.
 */
#include "shared/components/practice_card.h"

#include "base/errors/app_error.h"
#include "base/async/deck_work_pool.h"
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/home_launch.h"
#include "features/flashcards_learning/flashcards_stack.h"
#include "services/logger/logger_service.h"
#include "shared/components/lesson_engine.h"
#include "platform/toast_presenter.h"
#include "shared/managers/learning_manager_helper.h"
#include "shared/models/language_rules.h"
#include "shared/services/profile_service.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/words_service.h"

#include <QCoroFuture>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <stdexcept>

namespace tavirol {

namespace {

class StoreInputs final : public PracticeCardInputs {
public:
    // Three sources feed one signal, so a listener cannot tell which input moved and has to read
    // them all again.
    StoreInputs() {
        connect(&wordsServicePod(), &WordsService::changed, this, &PracticeCardInputs::changed);
        connect(&userPreferencesPod(), &UserPreferenceService::changed, this, &PracticeCardInputs::changed);
        connect(&currentLearningCourseProvider(), &CurrentLearningCourse::changed, this, &PracticeCardInputs::changed);
    }
    LearningCourse course() const override { return currentLearningCourseProvider().value(); }
    std::vector<WordRef> deck() const override { return wordsServicePod().currentDeck(); }
    std::shared_ptr<const std::vector<WordRef>> sharedDeck() const override { return wordsServicePod().sharedDeck(); }
    FlashcardLearningPreferences preferences() const override {
        return userPreferencesPod().state().flashcardLearningPreferences;
    }
};

// From this many terms, the deck list an unlimited lesson's plan ran on is let go by a worker.
constexpr std::size_t kReleaseDeckInWorkerFrom = 2000;

DevLogger& practiceCardLog() {
    static DevLogger l(QStringLiteral("PracticeCard"));
    return l;
}

}  // namespace

const Pod<PracticeCardInputs> practiceCardInputsPod([] { return std::make_shared<StoreInputs>(); });

PracticeCardData buildPracticeCardData(const LearningCourse& course, const std::vector<WordRef>& deck,
                                       const FlashcardLearningPreferences& prefs, Instant now) {
    const bool scriptBased = LanguageScriptConfig::isScriptBasedLocale(QLocale(course.learningLanguageCode));
    const std::int64_t limit = LearningSessionLimits::limitFor(prefs);
    PracticeCardData d;
    d.words = LearningManagerHelper::prepareWordsByMode(deck, prefs.deckFillingMode, limit);
    const LearningStackPlan plan = LearningManagerHelper::buildStackPlan(d.words, prefs, scriptBased);
    d.plannedWordsCount = static_cast<std::int64_t>(plan.plannedWordsCount());
    // A limited lesson reports its limit even if fewer words were found; shownCount later takes
    // the smaller number.
    d.wordCount = limit != LearningSessionLimits::kNoLimit ? limit : static_cast<std::int64_t>(d.words.size());
    if (plan.isEmpty()) {
        // Searches the whole deck, not just the words selected. A date that is not ahead of `now`
        // is left out, which gives the noCards face instead of a countdown.
        if (const WordRef next = LearningManagerHelper::findNextWordDueForReview(deck);
            next && next->nextRepetitionDate.micros > now.micros) {
            d.nextDueAt = next->nextRepetitionDate;
        }
    }
    d.courseKey = course.courseKeyValue();
    return d;
}

PracticeCardData buildUnlimitedPracticeCardData(const LearningCourse& course, const std::vector<WordRef>& deck,
                                                const std::vector<LearningManagerHelper::TermPlanFacts>& facts,
                                                const FlashcardLearningPreferences& prefs, Instant now) {
    if (!prefs.isUnlimitedSession) throw std::invalid_argument("prefs: a lesson without a limit expected");
    // The positions found below index both lists, so a shorter one would be read past its end.
    if (facts.size() != deck.size()) throw std::invalid_argument("facts: one per term of the deck expected");
    const bool scriptBased = LanguageScriptConfig::isScriptBasedLocale(QLocale(course.learningLanguageCode));
    PracticeCardData d;
    std::vector<LearningManagerHelper::TermPlanFacts> wordFacts;
    {
        // Words and facts are picked by the same positions to stay in step: positions 0 and 2 give
        // deck[0] and deck[2] with facts[0] and facts[2]. The inner scope frees the position list
        // before planning.
        const std::vector<std::size_t> kept = LearningManagerHelper::unlimitedLessonPositions(facts, prefs.deckFillingMode);
        d.words.reserve(kept.size());
        wordFacts.reserve(kept.size());
        for (const std::size_t i : kept) {
            d.words.push_back(deck[i]);
            wordFacts.push_back(facts[i]);
        }
    }
    // Passing the facts keeps the plan off the terms' own fields, which may change on another
    // thread meanwhile.
    const LearningStackPlan plan = LearningManagerHelper::buildStackPlan(d.words, wordFacts, prefs, scriptBased);
    d.plannedWordsCount = static_cast<std::int64_t>(plan.plannedWordsCount());
    d.wordCount = static_cast<std::int64_t>(d.words.size());
    if (plan.isEmpty()) {
        // Same rule as for a limited lesson, but the dates come from the facts and not from the
        // live terms.
        if (const std::optional<std::size_t> next = LearningManagerHelper::nextDueForReviewPosition(facts);
            next && facts[*next].nextRepetitionDate.micros > now.micros) {
            d.nextDueAt = facts[*next].nextRepetitionDate;
        }
    }
    d.courseKey = course.courseKeyValue();
    return d;
}

namespace PracticeCardFaces {

Face faceOf(const std::optional<PracticeCardData>& data) {
    if (!data) return Face::loading;
    if (data->plannedWordsCount == 0) return data->nextDueAt ? Face::countdown : Face::noCards;
    return Face::ready;
}

// With a limit of 20 and 5 planned words this is 5; with a limit of 10 and 13 planned it is 10.
std::int64_t shownCount(const PracticeCardData& d) {
    return std::max<std::int64_t>(0, std::min(d.wordCount, d.plannedWordsCount));
}

// With a limit of 10 and 13 planned words this is 3, so together with shownCount it makes up the
// plan.
std::int64_t extraCount(const PracticeCardData& d) {
    return d.wordCount < d.plannedWordsCount ? d.plannedWordsCount - d.wordCount : 0;
}

QString toText(Face f) {
    switch (f) {
        case Face::loading: return QStringLiteral("loading");
        case Face::ready: return QStringLiteral("ready");
        case Face::countdown: return QStringLiteral("countdown");
        case Face::noCards: return QStringLiteral("noCards");
    }
    return {};
}

}  // namespace PracticeCardFaces

PracticeCardModel::PracticeCardModel(QObject* parent) : QObject(parent) {
    debounce_.setSingleShot(true);
    connect(&debounce_, &QTimer::timeout, this, &PracticeCardModel::compute);
    try {
        connect(&practiceCardInputsPod(), &PracticeCardInputs::changed, this, &PracticeCardModel::schedule);
    } catch (const std::exception& e) {
        // Without its inputs the card shows no lesson; compute() below records the failure.
        practiceCardLog().error(QStringLiteral("The practice card has no inputs"), LogError(e));
    }
    // A launch request may come before home is on top or before there is data, so each of these
    // events, and each finished computation, tries again.
    connect(&homeLaunchPod(), &HomeLaunch::pendingChanged, this, &PracticeCardModel::scheduleLaunchCheck);
    connect(&appNavigationPod(), &AppNavigation::changed, this, &PracticeCardModel::scheduleLaunchCheck);
    // Not debounced: a limited lesson has its data before the constructor returns. That first
    // `changed` comes too early for the owner to hear, so the properties must be read once as
    // well.
    compute();
}

// Coroutines and queued calls hold their own reference to this flag and can still read it once the
// model is gone.
PracticeCardModel::~PracticeCardModel() { *alive_ = false; }

void PracticeCardModel::schedule() {
    // Limited lessons are quick to plan; unlimited ones plan the whole deck and wait for
    // a quiet moment, as a run of deck changes comes in bursts.
    const bool unlimited = practiceCardInputsPod().preferences().isUnlimitedSession;
    // Starting a running timer restarts it, so a burst of changes leads to one computation, 150 ms
    // after the last. With 0 it runs once control is back in the event loop, which still merges
    // changes made in one go.
    debounce_.start(unlimited ? kUnlimitedDebounceMs : 0);
}

void PracticeCardModel::refresh() { compute(); }

void PracticeCardModel::compute() {
    // Raised before anything else, so a worker still running for older inputs is outdated even if
    // this computation is a limited one or fails.
    const int generation = ++generation_;
    try {
        auto& inputs = practiceCardInputsPod();
        if (inputs.preferences().isUnlimitedSession) {
            // A QCoro task starts at once and runs on after its handle is dropped, so nothing has
            // to keep it.
            [[maybe_unused]] QCoro::Task<void> running = computeInWorker(generation);
            return;
        }
        data_ = buildPracticeCardData(inputs.course(), inputs.deck(), inputs.preferences(), clockPod().now());
        failed_ = false;
    } catch (const std::exception& e) {
        practiceCardLog().error(QStringLiteral("Failed to build the practice card"), LogError(e));
        // data_ keeps the last good result, but face() and start() look at failed_ first.
        failed_ = true;
    }
    emit changed();
    scheduleLaunchCheck();
}

QCoro::Task<void> PracticeCardModel::computeInWorker(int generation) {
    auto alive = alive_;
    auto& inputs = practiceCardInputsPod();
    // All inputs are read before the first wait, on the calling thread; the worker sees only these
    // copies and shared lists.
    const LearningCourse course = inputs.course();
    std::shared_ptr<const std::vector<WordRef>> deckList = inputs.sharedDeck();
    const FlashcardLearningPreferences prefs = inputs.preferences();
    const Instant now = clockPod().now();
    // The worker plans on what the plan reads of each term, taken here, so the terms may
    // change in place meanwhile; the card holds the deck's own terms.
    auto facts = std::make_shared<const std::vector<LearningManagerHelper::TermPlanFacts>>(
        LearningManagerHelper::planFactsOf(*deckList));
    // Stays empty if the worker throws, which is how the failure reaches failed_ below.
    std::optional<PracticeCardData> built;
    try {
        // The captured shared pointers keep the deck list and the facts alive, even if the store
        // swaps its deck during planning.
        auto future = QtConcurrent::run([course, deckList, facts, prefs, now] {
            return buildUnlimitedPracticeCardData(course, *deckList, *facts, prefs, now);
        });
        built = co_await future;
    } catch (const std::exception& e) {
        practiceCardLog().error(QStringLiteral("Failed to build the practice card"), LogError(e));
    }
    // The list read (should the deck have been replaced meanwhile) is let go by a worker.
    if (deckList->size() >= kReleaseDeckInWorkerFrom) {
        // Moved, since a copy would leave a reference in this frame, which might then be the last
        // to go. deckList is null from here on.
        deckWorkWhenIdle([deckList = std::move(deckList)]() mutable { deckList.reset(); });
    }
    // The flag has to be tested first, as generation_ belongs to a model that may be gone. If
    // computation 5 began while 4 was waiting, 4 ends here without a signal.
    if (!*alive || generation != generation_) co_return;
    failed_ = !built.has_value();
    if (built) data_ = std::move(built);
    emit changed();
    scheduleLaunchCheck();
}

QString PracticeCardModel::face() const {
    if (failed_) return PracticeCardFaces::toText(PracticeCardFaces::Face::noCards);
    return PracticeCardFaces::toText(PracticeCardFaces::faceOf(data_));
}

int PracticeCardModel::shownCount() const { return data_ ? static_cast<int>(PracticeCardFaces::shownCount(*data_)) : 0; }
int PracticeCardModel::extraCount() const { return data_ ? static_cast<int>(PracticeCardFaces::extraCount(*data_)) : 0; }

// Read against the clock on each call, so it shrinks between signals and turns negative once the
// due time has passed.
double PracticeCardModel::remainingSeconds() const {
    if (!data_ || !data_->nextDueAt) return 0;
    return double(data_->nextDueAt->micros - clockPod().now().micros) / Instant::kMicrosPerSecond;
}

bool PracticeCardModel::tappable() const { return !starting_ && face() == QLatin1String("ready"); }

// Checks everything itself instead of relying on tappable(), because checkLaunchRequest also calls
// it.
void PracticeCardModel::start() {
    if (starting_ || failed_ || !data_) return;
    if (!appNavigationPod().isHomeOnTop()) return;  // a late tap once the lesson screen is open
    if (PracticeCardFaces::faceOf(data_) != PracticeCardFaces::Face::ready) return;
    // Data built for a course that is no longer current does nothing.
    if (data_->courseKey != practiceCardInputsPod().course().courseKeyValue()) return;
    // Set before runStart, which runs at once up to its first wait; if it finished without
    // waiting, setting the flag afterwards would lock the card.
    starting_ = true;
    emit changed();
    [[maybe_unused]] QCoro::Task<void> running = runStart(*data_);
}

// Takes the data by value, since a recomputation may replace data_ while the cards are being
// prepared.
QCoro::Task<void> PracticeCardModel::runStart(PracticeCardData data) {
    auto alive = alive_;
    bool prepared = false;
    try {
        auto preparing = lessonEnginePod().prepareLearningCards(data.words, practiceCardInputsPod().deck());
        prepared = co_await preparing;
    } catch (const std::exception& e) {
        practiceCardLog().error(QStringLiteral("Failed to start a lesson"), LogError(e));
        if (*alive) toastPresenterPod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
    }
    if (!*alive) co_return;
    // The lesson screen is pushed only after successful preparation, and lessonOpened is emitted
    // only if the push worked.
    if (prepared && appNavigationPod().pushNamed(QStringLiteral("flashcardsLearning"))) emit lessonOpened();
    // Reached after a failure as well, so the card can be tapped again.
    starting_ = false;
    emit changed();
}

void PracticeCardModel::scheduleLaunchCheck() {
    auto& launch = homeLaunchPod();
    if (!launch.pending() || launch.pending()->action != HomeLaunchAction::lesson) return;
    if (!appNavigationPod().isHomeOnTop() || !data_) return;
    auto alive = alive_;
    // Deferred to the event loop so that the lesson does not start inside the signal that led
    // here. Things may change until then, so checkLaunchRequest tests the same conditions again.
    QTimer::singleShot(0, this, [this, alive] {
        if (*alive) checkLaunchRequest();
    });
}

void PracticeCardModel::checkLaunchRequest() {
    auto& launch = homeLaunchPod();
    if (!launch.pending() || launch.pending()->action != HomeLaunchAction::lesson) return;
    if (!appNavigationPod().isHomeOnTop() || !data_) return;
    // The request is taken before the plan is looked at, so one that meets an empty plan is used
    // up and does not start a lesson later.
    if (launch.take(HomeLaunchAction::lesson) && data_->plannedWordsCount > 0) start();
}

double PracticeCardModel::entranceShift(int layer, double progress) {
    const double t = std::clamp(progress, 0.0, 1.0);
    // The distances are 45, 30 and 15 for layers 0, 1 and 2, and a layer of 5 counts as 2. Where
    // the curve exceeds 1 the result is negative, which is the overshoot.
    return (3 - std::clamp(layer, 0, 2)) * 15.0 * (1.0 - FlashcardsStackMath::customBounceOut(t));
}

}  // namespace tavirol
