/*
 * Backs a spaced-repetition switch and a sample tile that refreshes itself. The switch keeps no
 * state: it reads the mode from the preference service on each call and passes on that service's
 * changed signal. The tile model asks the source pod for a term when built and on each timer tick,
 * then hands it to its TermTileModel. Saves and asks are started without being awaited, so their
 * coroutines catch and log exceptions themselves.
 */
#include "shared/components/spaced_repetition_info.h"

#include "services/logger/logger_service.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {
// A free function that uses no model, so a save under way does not depend on the model that
// started it.
QCoro::Task<void> toggle() {
    try {
        auto saving = userPreferencesPod().toggleSpacedRepetition();
        co_await saving;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("SpacedRepetitionInfo")).error(QStringLiteral("Failed to switch spaced repetition"), LogError(e));
    }
}
}  // namespace

SpacedRepetitionInfoModel::SpacedRepetitionInfoModel(QObject* parent) : QObject(parent) {
    // Built by QML: a preference service that cannot start leaves the switch off.
    try {
        connect(&userPreferencesPod(), &UserPreferenceService::changed, this, &SpacedRepetitionInfoModel::changed);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("SpacedRepetitionInfo")).error(QStringLiteral("Preferences unavailable"), LogError(e));
    }
}

bool SpacedRepetitionInfoModel::enabled() const {
    try {
        return userPreferencesPod().state().flashcardLearningPreferences.deckFillingMode ==
               FlashcardLearningDeckFillingMode::spacedRepetition;
    } catch (const std::exception&) {
        return false;
    }
}

void SpacedRepetitionInfoModel::turnOn() {
    // The save is a toggle, not a set, so calling it while the mode is already on would ask for
    // the opposite switch.
    if (enabled()) return;
    // Dropping a QCoro task does not cancel it; the save runs on after this returns.
    [[maybe_unused]] QCoro::Task<void> saving = toggle();
}

namespace {
class WordsServiceDemonstration final : public DemonstrationTermSource {
public:
    QCoro::Task<WordRef> term() override {
        auto getting = wordsServicePod().getOrCreateDemonstrationTerm();
        WordRef t = co_await getting;
        co_return t;
    }
};
}  // namespace

const Pod<DemonstrationTermSource> demonstrationTermSourcePod(
    [] { return std::make_shared<WordsServiceDemonstration>(); });

SpacedRepetitionDemonstrationModel::SpacedRepetitionDemonstrationModel(QObject* parent) : QObject(parent) {
    // The tile's switches: heading, translation, part of speech, transcription, the play
    // button and the memory footer.
    tile_.setShowTerm(true);
    tile_.setShowTranslation(true);
    tile_.setShowPartOfSpeech(true);
    tile_.setShowTranscription(true);
    tile_.setShowAudioButton(true);
    tile_.setShowProgress(true);
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        [[maybe_unused]] QCoro::Task<void> asking = ask();
    });
    timer_.start();
    // The timer first fires after a full interval, so without this call the tile would stay empty
    // for ten seconds.
    [[maybe_unused]] QCoro::Task<void> asking = ask();
}

// Tells an ask still waiting for its term that the members are gone.
SpacedRepetitionDemonstrationModel::~SpacedRepetitionDemonstrationModel() { *alive_ = false; }

void SpacedRepetitionDemonstrationModel::setRefreshMs(int ms) {
    if (ms == timer_.interval()) return;
    // Sets the interval and restarts the countdown, so the new period is measured from this call.
    timer_.start(ms);
    emit changed();
}

QCoro::Task<void> SpacedRepetitionDemonstrationModel::ask() {
    // This copy shares the flag with the model and outlives it, since it sits in the coroutine's
    // frame. After the co_await, members may be touched only once the flag has been read as true;
    // the catch block therefore uses none.
    auto alive = alive_;
    WordRef term;
    try {
        auto getting = demonstrationTermSourcePod().term();
        term = co_await getting;
    } catch (const std::exception& e) {
        // The last term stays; the next refresh tries again.
        DevLogger(QStringLiteral("SpacedRepetitionInfo")).warning(
            QStringLiteral("The demonstration term failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // An empty result is treated like a failure: the tile keeps the term it has.
    if (!*alive || !term) co_return;
    tile_.setTerm(std::move(term));
    emit changed();
}

}  // namespace tavirol
