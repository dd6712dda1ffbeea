/*
 * Keeps the home statistics current by listening to the services behind them and recomputing when
 * their data changes. An adapter turns service signals into its own, and two providers compare the
 * deck they read with the one they remember, so a store signal that leaves it unchanged starts no
 * work. Each run of a provider's coroutine carries a generation number; after waiting, it gives up
 * if a newer run has begun or the provider is gone. These checks use plain fields without a lock,
 * so they depend on the coroutines resuming on the provider's own thread.
 */
#include "features/home/home_stats_providers.h"

#include "base/time/clock.h"
#include "shared/helpers/guarded.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/learning_goal_provider/learning_goal_provider.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/words_service.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tavirol {

namespace {

// Follows a service when it can be reached; a service the process did not wire (a partial
// composition in a tool or a test) leaves its part at the default.
template <class Service, class Signal, class Slot>
void followIfWired(const Pod<Service>& pod, HomeStatsInputs* receiver, Signal signal, Slot slot) {
    try {
        // The slots passed in are signals of the receiver, so a service's signal is simply sent
        // on. Qt drops the connection when either side is destroyed.
        QObject::connect(pod.get().get(), signal, receiver, slot);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("home_stats")).warning(QStringLiteral("A statistics source is not wired"), LogError(e));
    }
}

// Looks services up on each call instead of holding them. Apart from the learning goal and the
// streak, which have fallbacks, a failed lookup throws to the caller.
class StoreInputs final : public HomeStatsInputs {
public:
    StoreInputs() {
        followIfWired(wordsServicePod, this, &WordsService::changed, &HomeStatsInputs::deckChanged);
        followIfWired(onboardingLearningTimePod, this, &OnboardingLearningTime::changed, &HomeStatsInputs::goalChanged);
        followIfWired(userPreferencesPod, this, &UserPreferenceService::changed, &HomeStatsInputs::preferencesChanged);
        followIfWired(currentStreakPod, this, &CurrentStreakValue::changed, &HomeStatsInputs::streakChanged);
    }
    std::vector<WordRef> deck() const override { return wordsServicePod().currentDeck(); }
    bool hasDeckTerms() const override { return !wordsServicePod().currentDeck().empty(); }
    bool deckLoaded() const override { return wordsServicePod().isDeckLoaded(); }
    WordIsarSortBy sortBy() const override { return wordsServicePod().sortBy(); }
    void setSortBy(WordIsarSortBy sort) override { wordsServicePod().setSortBy(sort); }
    QCoro::Task<std::vector<FlashcardsSession>> sessions() override {
        return flashcardsSessionsServicePod().getSessionsForCurrentCourse();
    }
    std::optional<LearningTime> learningGoal() const override {
        try {
            // A goal that cannot be read counts as no goal, which leaves out the month goal but
            // not the other lesson figures.
            return onboardingLearningTimePod().value();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    FlashcardLearningDeckFillingMode fillingMode() const override {
        return userPreferencesPod().state().flashcardLearningPreferences.deckFillingMode;
    }
    std::int64_t currentStreak() const override {
        try {
            const auto& v = currentStreakPod().value();
            return v ? v->length : 0;
        } catch (const std::exception&) {
            return 0;
        }
    }
};

}  // namespace

const Pod<HomeStatsInputs> homeStatsInputsPod([] { return std::make_shared<StoreInputs>(); });

// ---- deck statistics ----

DeckStatsProvider::DeckStatsProvider(QObject* parent) : QObject(parent), inputs_(homeStatsInputsPod.get()) {
    connect(inputs_.get(), &HomeStatsInputs::deckChanged, this, &DeckStatsProvider::follow);
    // The signal reports only later changes, so the present deck has to be read once here.
    follow();
}

// Running coroutines hold their own reference to this flag and can outlive the provider; clearing
// it tells them not to touch members any more.
DeckStatsProvider::~DeckStatsProvider() { *alive_ = false; }

void DeckStatsProvider::follow() {
    // A deck that cannot be read keeps the last count.
    auto read = guarded(log_, QStringLiteral("Reading the deck for its statistics"), [this] {
        return std::make_optional(std::make_pair(inputs_->deckLoaded(), inputs_->deck()));
    });
    if (!read) return;
    const bool loaded = read->first;
    std::vector<WordRef> deck = std::move(read->second);
    // Only a new deck list or a change of the loaded flag counts.
    if (loaded_ == loaded && deck == deck_) return;
    // The first successful read always gets here, because loaded_ starts empty and so equals
    // neither true nor false.
    loaded_ = loaded;
    deck_ = deck;
    // Raised for an unloaded deck too, so a count still running for the old deck is discarded. If
    // run 3 is waiting when the deck unloads, the number becomes 4 and the result of run 3 is
    // dropped.
    const auto generation = ++generation_;
    if (!loaded) {
        value_.reset();
        failed_ = false;
        counting_ = false;
        emit changed();
        return;
    }
    counting_ = true;
    // A QCoro task starts at once and carries on after its handle is dropped. A deck below the
    // worker threshold is thus counted and announced before this call returns. During construction
    // nobody is connected yet, so an owner has to read value() itself.
    [[maybe_unused]] QCoro::Task<void> running = recount(generation, std::move(deck));
}

QCoro::Task<void> DeckStatsProvider::recount(std::uint64_t generation, std::vector<WordRef> deck) {
    // This copy stays readable after the provider is destroyed, so it has to be tested before any
    // member, including the logger and generation_.
    auto alive = alive_;
    std::optional<DeckStats> counted;
    try {
        auto counting = DeckStats::count(std::move(deck), clockPod().now());
        counted = co_await counting;
    } catch (const std::exception& e) {
        if (*alive) log_.error(QStringLiteral("Failed to count the deck statistics"), LogError(e));
    }
    // A newer count supersedes this one.
    if (!*alive || generation != generation_) co_return;
    counting_ = false;
    failed_ = !counted.has_value();
    value_ = std::move(counted);
    // Sent last, so a listener that reads the value and both flags sees one finished state.
    emit changed();
}

// ---- lesson statistics ----

SessionStatsProvider::SessionStatsProvider(QObject* parent) : QObject(parent), inputs_(homeStatsInputsPod.get()) {
    connect(inputs_.get(), &HomeStatsInputs::deckChanged, this, &SessionStatsProvider::followDeck);
    connect(inputs_.get(), &HomeStatsInputs::goalChanged, this, [this] {
        // The records stay; only the month target changes.
        if (!records_) return;
        const auto generation = ++generation_;
        [[maybe_unused]] QCoro::Task<void> running = load(generation, false);
    });
    followDeck();
}

SessionStatsProvider::~SessionStatsProvider() { *alive_ = false; }

void SessionStatsProvider::followDeck() {
    // A deck that cannot be read keeps the last statistics.
    auto deck = guarded(log_, QStringLiteral("Reading the deck for the lesson statistics"),
                        [this] { return std::make_optional(inputs_->deck()); });
    if (!deck || (seenDeck_ && *deck == deck_)) return;
    // Without this flag an empty first deck would equal the initial empty deck_, no load would
    // start, and loading_ would stay true for good.
    seenDeck_ = true;
    deck_ = std::move(*deck);
    reload();
}

void SessionStatsProvider::reload() {
    const auto generation = ++generation_;
    [[maybe_unused]] QCoro::Task<void> running = load(generation, true);
}

QCoro::Task<void> SessionStatsProvider::load(std::uint64_t generation, bool reread) {
    auto alive = alive_;
    // No previous value while loading: readers see no lesson statistics until the new ones.
    const bool announce = value_.has_value() || !loading_;
    // The announce flag had to be taken before these resets. On the first load there is no value
    // and loading_ is already true, so readers see no difference and no signal is sent; after a
    // finished load the same resets do change what they see.
    value_.reset();
    loading_ = true;
    failed_ = false;
    if (announce) emit changed();

    std::optional<SessionStats> computed;
    try {
        // The worker shares ownership of this read-only list, so it stays alive even if the
        // provider is destroyed or records_ is replaced meanwhile.
        std::shared_ptr<const std::vector<FlashcardsSession>> records = records_;
        if (reread || !records) {
            auto reading = inputs_->sessions();
            std::vector<FlashcardsSession> read = co_await reading;
            records = std::make_shared<const std::vector<FlashcardsSession>>(std::move(read));
            if (!*alive || generation != generation_) co_return;
            // Stored only after the check above, so a slow, superseded read cannot overwrite the
            // records of a newer one.
            records_ = records;
        }
        // Goal and time are read on this side and passed as plain values, so the worker calls no
        // service.
        const auto target = SessionStats::monthTargetOf(inputs_->learningGoal());
        const Instant now = clockPod().now();
        auto future = QtConcurrent::run([records, target, now] { return SessionStats::of(*records, target, now); });
        computed = co_await future;
    } catch (const std::exception& e) {
        if (*alive) log_.error(QStringLiteral("Failed to read the lesson statistics"), LogError(e));
    }
    if (!*alive || generation != generation_) co_return;
    // Reached only by the latest run. An overtaken one leaves loading_ alone, since the newer run
    // is still responsible for ending it.
    loading_ = false;
    failed_ = !computed.has_value();
    value_ = std::move(computed);
    emit changed();
}

}  // namespace tavirol
