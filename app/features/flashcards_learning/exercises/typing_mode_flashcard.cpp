/*
 * Builds a row of cells from the current card's term and carries the learner from typing to a
 * reported answer. A new card goes through reset, which fills parsed_ and typed_; edits then
 * arrive in fieldEdited until submit compares the letters and fixes state_ and result_. From there
 * report passes the result to the lesson engine: at once, after two timer steps, or on a swipe.
 * The flags submitted_, exiting_ and reported_ decide what a swipe may still do and keep one card
 * from answering twice.
 */
#include "features/flashcards_learning/exercises/typing_mode_flashcard.h"

#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "features/flashcards_learning/flashcards_stack.h"
#include "shared/components/lesson_engine.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/helpers/guarded.h"
#include "shared/models/word_isar.h"

#include <QVariantMap>
#include <functional>

namespace tavirol {

namespace {
QString cellStateName(TypingModeCellState s) {
    switch (s) {
        case TypingModeCellState::empty: return QStringLiteral("empty");
        case TypingModeCellState::filled: return QStringLiteral("filled");
        case TypingModeCellState::correct: return QStringLiteral("correct");
        case TypingModeCellState::partial: return QStringLiteral("partial");
        case TypingModeCellState::incorrect: return QStringLiteral("incorrect");
    }
    return {};
}

// Gives the engine the card's answer; an engine that fails is logged and the card ends as
// answered.
void tellTypingAnswer(const std::function<void(LessonEngine&)>& tell) {
    // The engine is looked up inside the guarded lambda, so failing to obtain it is handled like a
    // failure of the call itself.
    guarded(lessonExercisesLog(), QStringLiteral("Reporting the typing answer"), [&] { tell(lessonEnginePod()); });
}
}  // namespace

TypingModeFlashcardModel::TypingModeFlashcardModel(QObject* parent)
    : ExerciseCardModel(parent), timer_(debounceTimersPod().create()) {}

// Pending timer callbacks capture this, so they are dropped before the members go.
TypingModeFlashcardModel::~TypingModeFlashcardModel() { timer_->cancel(); }

QString TypingModeFlashcardModel::prompt() const {
    const WordRef w = card() ? card()->word() : nullptr;
    return w ? WordIsarX::displayTranslation(*w) : QString();
}

QString TypingModeFlashcardModel::answer() const {
    const WordRef w = card() ? card()->word() : nullptr;
    return w ? WordIsarX::displayText(*w) : QString();
}

QString TypingModeFlashcardModel::category() const {
    const WordRef w = card() ? card()->word() : nullptr;
    if (!w || !w->information) return {};
    return w->information->displayLexicalCategory().value_or(QString());
}

QVariantMap TypingModeFlashcardModel::backFace() const {
    const WordRef w = card() ? card()->word() : nullptr;
    if (!w) return {};
    QVariantMap out = FlashcardsStackModel::termFaceFields(*w);
    out.insert(QStringLiteral("details"), FlashcardsStackModel::termFaceDetails(*w));
    return out;
}

// Walks all cells but counts letter cells separately, because typed_ and cellStates have no
// entries for hints. For "a-b" the cell of "b" has index 2 among the cells and letterIndex 1.
QVariantList TypingModeFlashcardModel::cells() const {
    QVariantList out;
    int letter = 0;
    for (const TypingModeChar& c : parsed_) {
        QVariantMap cell;
        cell.insert(QStringLiteral("character"), c.character);
        if (c.type == TypingModeCharType::hint) {
            cell.insert(QStringLiteral("kind"), c.character == u" " ? QStringLiteral("space") : QStringLiteral("hint"));
        } else {
            const QString typed = typed_.value(letter);
            cell.insert(QStringLiteral("kind"), QStringLiteral("letter"));
            cell.insert(QStringLiteral("typed"), typed);
            cell.insert(QStringLiteral("letterIndex"), letter);
            TypingModeCellState s = typed.isEmpty() ? TypingModeCellState::empty : TypingModeCellState::filled;
            // Once there is a result its state replaces empty or filled. The bound is needed
            // because submit is public and the result can be as short as the list it was given.
            if (result_ && static_cast<std::size_t>(letter) < result_->cellStates.size())
                s = result_->cellStates[static_cast<std::size_t>(letter)];
            cell.insert(QStringLiteral("state"), cellStateName(s));
            ++letter;
        }
        out << cell;
    }
    return out;
}

QString TypingModeFlashcardModel::stateName() const {
    switch (state_) {
        case TypingModeState::input: return QStringLiteral("input");
        case TypingModeState::checking: return QStringLiteral("checking");
        case TypingModeState::resultCorrect: return QStringLiteral("resultCorrect");
        case TypingModeState::resultPartial: return QStringLiteral("resultPartial");
        case TypingModeState::resultIncorrect: return QStringLiteral("resultIncorrect");
    }
    return {};
}

QString TypingModeFlashcardModel::statusKey() const {
    switch (state_) {
        case TypingModeState::input: return {};
        case TypingModeState::checking: return QStringLiteral("learning_pages.learning.typing.checking");
        case TypingModeState::resultCorrect: return QStringLiteral("learning_pages.learning.typing.correct");
        case TypingModeState::resultPartial: return QStringLiteral("learning_pages.learning.typing.almost");
        case TypingModeState::resultIncorrect: return QStringLiteral("learning_pages.learning.typing.not_quite");
    }
    return {};
}

void TypingModeFlashcardModel::cardReplaced() { reset(); }

void TypingModeFlashcardModel::reset() {
    // A delay left from the previous card would otherwise mark or report the new one.
    timer_->cancel();
    parsed_ = TypingModeHelper::parseWord(answer());
    typed_.clear();
    // One empty entry per letter cell: compareAnswer needs typed_ to be as long as the term's
    // letters, and fieldEdited writes by index without appending.
    for (const TypingModeChar& c : parsed_)
        if (c.type == TypingModeCharType::letter) typed_ << QString();
    cursor_ = 0;
    state_ = TypingModeState::input;
    result_.reset();
    showAnswer_ = submitted_ = exiting_ = reported_ = false;
    emit changed();
}

// Reads an edit from the length of the text, given that the field held one space: one character
// means nothing to do, an empty text is a backspace, and anything longer carries input after the
// space. So " a" enters "a" at the cursor.
bool TypingModeFlashcardModel::fieldEdited(const QString& text) {
    if (!inputActive()) return false;
    if (text.size() == 1) return false;
    if (text.isEmpty()) {
        if (cursor_ > 0) {
            // The cursor stands after the letter entered last, so it steps back before clearing.
            // At 0 there is nothing to clear, yet the view must still restore its space.
            --cursor_;
            typed_[cursor_].clear();
            emit changed();
        }
        return true;
    }
    // Only the last character counts, so a paste enters one letter.
    const QStringList entered = TypingModeHelper::codePoints(text.mid(1));
    const QString letter = entered.isEmpty() ? QString() : entered.last();
    // A hint character or a full row is swallowed; returning true still lets the view drop the
    // surplus text.
    if (letter.isEmpty() || TypingModeHelper::isHintCharacter(letter) || cursor_ >= typed_.size()) return true;
    typed_[cursor_] = letter;
    ++cursor_;
    emit changed();
    // The cursor at the end does not prove the row is full, since cellTapped can jump over empty
    // cells. With three cells, tapping the third and typing moves the cursor to 3 while two
    // entries are still empty, so nothing is submitted.
    if (cursor_ == typed_.size() && std::none_of(typed_.begin(), typed_.end(), [](const QString& t) { return t.isEmpty(); }))
        submit(typed_);
    return true;
}

void TypingModeFlashcardModel::cellTapped(int cellIndex) {
    if (!inputActive()) return;
    const int letter = letterIndexOfCell(cellIndex);
    if (letter < 0) return;
    // The letter already in the cell stays until the next one typed overwrites it.
    cursor_ = letter;
    emit changed();
}

// Converts an index among all cells to one in typed_ by counting the letters before it; a hint or
// an index out of range gives -1. In "it's", cell 3 gives 2 and cell 2, the apostrophe, gives -1.
int TypingModeFlashcardModel::letterIndexOfCell(int cellIndex) const {
    if (cellIndex < 0 || static_cast<std::size_t>(cellIndex) >= parsed_.size()) return -1;
    if (parsed_[static_cast<std::size_t>(cellIndex)].type != TypingModeCharType::letter) return -1;
    int letter = 0;
    for (int i = 0; i < cellIndex; ++i) letter += parsed_[static_cast<std::size_t>(i)].type == TypingModeCharType::letter;
    return letter;
}

bool TypingModeFlashcardModel::isLastCard() const { return lessonEnginePod().cards().size() == 1; }

// Takes one answer per card: leaving the input state makes later calls return and closes the field
// to edits.
void TypingModeFlashcardModel::submit(const QStringList& letters) {
    if (state_ != TypingModeState::input) return;
    state_ = TypingModeState::checking;
    result_ = TypingModeHelper::compareAnswer(answer(), letters);
    if (result_->isCorrect) {
        state_ = TypingModeState::resultCorrect;
        playLessonEffects({&LessonEffects::playPositiveSound});
    } else if (result_->isPartial) {
        state_ = TypingModeState::resultPartial;
        playLessonEffects({&LessonEffects::playPositiveSound});
        showAnswer_ = true;
    } else {
        state_ = TypingModeState::resultIncorrect;
        playLessonEffects({&LessonEffects::playNegativeSound, &LessonEffects::errorHaptic});
        showAnswer_ = true;
    }
    submitted_ = true;
    emit changed();
    // The last card reports without waiting. Another card advances by itself when right; an almost
    // right or wrong one stays, with the answer shown, until a swipe calls report.
    if (isLastCard()) {
        report();
    } else if (result_->isCorrect) {
        const ExerciseTimings timings = exerciseTimingsPod();
        // Two steps on one timer: the first starts the exit, the second reports. A swipe during
        // the first wait reports early, while one during the exit is ignored because exiting_ is
        // set.
        timer_->start(timings.typingAdvanceMs, [this, timings] {
            exiting_ = true;
            emit changed();
            timer_->start(timings.exitMs, [this] { report(); });
        });
    }
}

void TypingModeFlashcardModel::report() {
    // Drops the pending advance when a swipe gets here first.
    timer_->cancel();
    if (!result_ || reported_) return;
    // Set before the engine is told, so a further call made meanwhile returns above.
    reported_ = true;
    tellTypingAnswer([this](LessonEngine& engine) {
        if (result_->isCorrect) {
            engine.handleTypingResult(LearningSessionWordOutcome::remember, LearningSessionAnswerEvent::typingCorrect);
        } else if (result_->isPartial) {
            engine.handleTypingResult(LearningSessionWordOutcome::almost, LearningSessionAnswerEvent::ignored);
        } else {
            engine.handleTypingResult(LearningSessionWordOutcome::dontRemember, LearningSessionAnswerEvent::typingIncorrect);
        }
    });
    emit completed();
}

void TypingModeFlashcardModel::swipeRight() {
    if (exiting_ || reported_) return;
    // After an answer the swipe merely releases the result; its direction does not alter the
    // outcome.
    if (submitted_) {
        report();
        return;
    }
    // Before an answer a right swipe leaves the card where it is; a term without letter cells
    // can never be answered, so it stays until a left swipe.
}

void TypingModeFlashcardModel::swipeLeft() {
    if (exiting_ || reported_) return;
    if (submitted_) {
        report();
        return;
    }
    if (!card()) return;
    timer_->cancel();
    // Giving up before an answer leaves result_ empty, so report would return early; the engine is
    // told here instead, under the same reported_ guard.
    reported_ = true;
    tellTypingAnswer([this](LessonEngine& engine) {
        if (isLastCard()) {
            engine.handleTypingResult(LearningSessionWordOutcome::dontRemember, LearningSessionAnswerEvent::typingIncorrect);
        } else {
            engine.dontRememberCard();
        }
    });
    emit completed();
}

}  // namespace tavirol
