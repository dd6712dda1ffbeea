/*
 * Adapts the shared LearningManager to the LessonEngine interface that the lesson views use. State
 * is read straight from the manager on each call, with no copy held here, and the manager's change
 * signal is passed on as the engine's own. Preparing and ending a lesson can be awaited, while
 * answers and undo are started and left to run.
 */
#include "shared/components/lesson_engine.h"

#include "shared/managers/learning_manager.h"

namespace tavirol {

namespace {

// Answers are started and left to run: the engine drops an answer while another runs and
// never throws from them.
void detach(QCoro::Task<void> task) { [[maybe_unused]] QCoro::Task<void> running = std::move(task); }

class LearningManagerEngine final : public LessonEngine {
public:
    // The manager is fetched once, so this engine stays with the same one for life.
    LearningManagerEngine() : m_(learningProvider.get()) {
        // Signal to signal: views connect to the engine alone and still hear of the manager's
        // changes.
        connect(m_.get(), &LearningManager::changed, this, &LessonEngine::changed);
    }
    const std::vector<CardRef>& cards() const override { return m_->cards(); }
    // Counts the same list that answeredActions returns, so the two agree.
    std::size_t answeredCount() const override { return m_->actions().size(); }
    std::int64_t plannedCardsCount() const override { return m_->plannedCardsCount(); }
    bool isCompletingCard() const override { return m_->isCompletingCard(); }
    bool isUndoing() const override { return m_->isUndoing(); }
    bool isActive() const override { return m_->hasStarted(); }
    std::optional<LearningSessionMilestone> activeMilestone() const override { return m_->activeMilestone(); }
    std::int64_t cardsRevision() const override { return m_->cardsRevision(); }
    QCoro::Task<bool> prepareLearningCards(std::vector<WordRef> words, std::vector<WordRef> pool) override {
        // The local keeps the task alive in this coroutine's frame until the await ends; an
        // exception from it reaches whoever awaits the result.
        auto preparing = m_->prepareLearningCards(std::move(words), std::move(pool));
        co_return co_await preparing;
    }
    // A QCoro coroutine starts at the call and goes on after its Task object is destroyed, so
    // detaching does not cancel the answer.
    void rememberCard() override { detach(m_->rememberCard()); }
    void dontRememberCard() override { detach(m_->dontRememberCard()); }
    void undoAction() override { detach(m_->undoAction()); }
    void applyChangedSettings() override { m_->applyChangedSettings(); }
    void dismissActiveMilestone(int count) override { m_->dismissActiveMilestone(count); }
    QCoro::Task<void> endSession() override {
        auto ending = m_->endSession();
        co_await ending;
    }
    void clearLearningStack() override { m_->clearLearningStack(); }
    std::optional<std::pair<QString, LocaleCode>> getTextAndLanguageToPlay(bool frontSide) const override {
        return m_->getTextAndLanguageToPlay(frontSide);
    }
    void completeOneOfFourCard(int mistakes) override { detach(m_->completeOneOfFourCard(mistakes)); }
    void completeMatchPairsCard(std::map<std::int64_t, int> mistakes) override {
        detach(m_->completeMatchPairsCard(std::move(mistakes)));
    }
    void handleTypingResult(LearningSessionWordOutcome outcome, LearningSessionAnswerEvent event) override {
        detach(m_->handleTypingResult(outcome, event));
    }
    std::vector<RepetitionAction> answeredActions() const override { return m_->actions(); }

private:
    // Shared ownership keeps the manager, and the card list that cards() refers to, in place while
    // the engine exists.
    std::shared_ptr<LearningManager> m_;
};

}  // namespace

const Pod<LessonEngine> lessonEnginePod([] { return std::make_shared<LearningManagerEngine>(); });

}  // namespace tavirol
