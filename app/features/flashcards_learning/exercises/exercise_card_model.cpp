/*
 * A new key or stack runs lookUp, which scans the stack's entries and hands the match to setCard;
 * only a card that differs reaches cardReplaced and then cardChanged.
 */
#include "features/flashcards_learning/exercises/exercise_card_model.h"

#include "features/flashcards_learning/flashcards_stack.h"

namespace tavirol {

void ExerciseCardModel::setCardKey(const QString& key) {
    if (key == key_) return;
    key_ = key;
    lookUp();
}

QObject* ExerciseCardModel::stack() const { return stack_.data(); }

void ExerciseCardModel::setStack(QObject* stack) {
    auto* model = qobject_cast<FlashcardsStackModel*>(stack);
    if (model == stack_) return;
    stack_ = model;
    lookUp();
}

void ExerciseCardModel::setTop(bool top) {
    if (top == top_) return;
    top_ = top;
    topReplaced();
    emit topChanged();
}

void ExerciseCardModel::lookUp() {
    // Key and stack may be set in either order; a key without a match leaves the current card in
    // place.
    if (!stack_ || key_.isEmpty()) return;
    for (const auto& entry : stack_->entries()) {
        if (entry.key == key_) {
            setCard(entry.card);
            return;
        }
    }
}

void ExerciseCardModel::setCard(CardRef card) {
    if (card == card_) return;
    card_ = std::move(card);
    cardReplaced();
    emit cardChanged();
}

}  // namespace tavirol
