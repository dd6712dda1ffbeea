/*
 * Gives views a lesson whose state is plain public fields, returned by the getters as they stand.
 * Actions are written to calls as short texts that tests can compare, and some also change the
 * state and emit changed. The last element of stack is the top card. Writing a field emits
 * nothing, so a test that changes one under a live view calls notify afterwards.
 */
#pragma once
// A lesson engine whose state tests set by hand; it records the calls the views make, and
// can be told to fail them.
#include "base/errors/app_error.h"
#include "shared/components/lesson_engine.h"
#include "shared/models/word_isar.h"

#include <QStringList>

namespace tavirol::test {

class FakeLessonEngine final : public LessonEngine {
public:
    std::vector<CardRef> stack;
    std::size_t answered = 0;
    std::int64_t planned = 0;
    bool completing = false;
    bool undoing = false;
    bool active = true;
    std::optional<LearningSessionMilestone> milestone;
    // Moves only when the test sets it; answering a card does not raise it.
    std::int64_t revision = 0;
    bool prepareAnswer = true;
    bool prepareThrows = false;
    // Set: the answers, the undo and the change of settings throw an AppError with this key.
    std::optional<QString> failWith;
    QStringList calls;

    const std::vector<CardRef>& cards() const override { return stack; }
    std::size_t answeredCount() const override { return answered; }
    std::int64_t plannedCardsCount() const override { return planned; }
    bool isCompletingCard() const override { return completing; }
    bool isUndoing() const override { return undoing; }
    bool isActive() const override { return active; }
    std::optional<LearningSessionMilestone> activeMilestone() const override { return milestone; }
    std::int64_t cardsRevision() const override { return revision; }

    QCoro::Task<bool> prepareLearningCards(std::vector<WordRef> words, std::vector<WordRef>) override {
        // Only the number of words is noted, and it is noted before the throw, so a failed
        // preparation is still visible in calls.
        calls << QStringLiteral("prepare %1").arg(words.size());
        if (prepareThrows) throw std::runtime_error("no lesson");
        // The const view keeps the member from being moved from, so later calls give the same
        // answer.
        co_return std::as_const(prepareAnswer);
    }
    // Answers take the top card off, as the engine does, and count.
    void rememberCard() override { answer(QStringLiteral("remember")); }
    void dontRememberCard() override { answer(QStringLiteral("dontRemember")); }
    void undoAction() override {
        failIfTold();
        calls << QStringLiteral("undo");
        // The undo clears the milestone but does not put a card back or lower answered. A test
        // that needs the card again changes stack itself.
        milestone.reset();
        emit changed();
    }
    void applyChangedSettings() override {
        failIfTold();
        calls << QStringLiteral("applyChangedSettings");
    }
    void dismissActiveMilestone(int count) override {
        calls << QStringLiteral("dismiss %1").arg(count);
        // A count that does not match the shown milestone is recorded but leaves it in place;
        // changed is emitted either way.
        if (milestone && milestone->count == count) milestone.reset();
        emit changed();
    }
    QCoro::Task<void> endSession() override {
        calls << QStringLiteral("endSession");
        co_return;
    }
    void clearLearningStack() override { calls << QStringLiteral("clear"); }
    std::optional<std::pair<QString, LocaleCode>> getTextAndLanguageToPlay(bool) const override {
        // Speaks for the top card. An empty stack, or a top card without a word, gives nothing to
        // play.
        if (stack.empty() || !stack.back()->word()) return std::nullopt;
        return std::make_pair(stack.back()->word()->text, LocaleCode(QStringLiteral("en")));
    }

    // The exercise cards' answers are recorded, not applied.
    std::vector<RepetitionAction> actions;
    void completeOneOfFourCard(int mistakes) override {
        failIfTold();
        calls << QStringLiteral("oneOfFour %1").arg(mistakes);
    }
    void completeMatchPairsCard(std::map<std::int64_t, int> mistakes) override {
        failIfTold();
        QStringList parts;
        // The map is ordered by id, so the text does not depend on the order of insertion:
        // mistakes for 8 and 3 are always noted as "matchPairs {3:0, 8:2}".
        for (const auto& [id, n] : mistakes) parts << QStringLiteral("%1:%2").arg(id).arg(n);
        calls << QStringLiteral("matchPairs {%1}").arg(parts.join(QStringLiteral(", ")));
    }
    void handleTypingResult(LearningSessionWordOutcome outcome, LearningSessionAnswerEvent event) override {
        failIfTold();
        calls << QStringLiteral("typing %1 %2").arg(LearningSessionWordOutcomes::toStored(outcome),
                                                    LearningSessionAnswerEvents::name(event));
    }
    std::vector<RepetitionAction> answeredActions() const override { return actions; }

    // Sets the milestone an answer reaches.
    std::optional<int> milestoneOnNextAnswer;

    void notify() { emit changed(); }

private:
    void failIfTold() const {
        // Runs before anything is recorded or changed, so a failed action leaves no trace in
        // calls. The key is kept and further actions fail until the test clears it.
        if (failWith) throw AppError("the lesson engine failed", *failWith);
    }
    void answer(const QString& name) {
        failIfTold();
        calls << name;
        // On an empty stack the answer is still recorded and counted.
        if (!stack.empty()) stack.pop_back();
        ++answered;
        // The exchange empties the request, so it serves one answer. With 10 set, the next answer
        // shows milestone 10, and the answer after that sets no new one.
        if (milestoneOnNextAnswer) milestone = LearningSessionMilestone{*std::exchange(milestoneOnNextAnswer, std::nullopt)};
        // Emitted last, so that a view reading the getters in its slot sees the shorter stack, the
        // new count and the milestone together.
        emit changed();
    }
};

inline WordRef lessonTerm(std::int64_t id, const QString& text, const QString& translation, const QString& example = {}) {
    auto w = std::make_shared<WordIsar>();
    w->id = id;
    w->text = text;
    w->translation = translation;
    w->exampleOfUse = example;
    return w;
}

}  // namespace tavirol::test
