#pragma once
// The typing exercise: the term's translation as the prompt, one cell per letter of the
// term (hints given), the answer compared when the last cell is filled, and the result
// reported to the lesson engine (at once on the last card; after 450 + 300 ms when right on
// another card; otherwise on the next swipe). The hidden text field of the view always holds
// one space; every edit is read back through `fieldEdited`.
#include "features/flashcards_learning/exercises/exercise_card_model.h"
#include "features/flashcards_learning/exercises/typing_mode_helper.h"

#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace tavirol {

class DebounceTimer;

class TypingModeFlashcardModel : public tavirol::ExerciseCardModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString prompt READ prompt NOTIFY cardChanged)
    Q_PROPERTY(QString answer READ answer NOTIFY cardChanged)
    Q_PROPERTY(QString category READ category NOTIFY cardChanged)
    // What the back face shows of the term, as a term card's back (FlashcardsStackModel::termFaceFields).
    Q_PROPERTY(QVariantMap backFace READ backFace NOTIFY cardChanged)
    // Each cell: {"character", "kind" ("letter", "hint", "space"), "typed", "state"}.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    Q_PROPERTY(int cursor READ cursor NOTIFY changed)
    // "input", "checking", "resultCorrect", "resultPartial", "resultIncorrect".
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY changed)
    Q_PROPERTY(bool inputActive READ inputActive NOTIFY changed)
    Q_PROPERTY(bool showCorrectAnswer READ showCorrectAnswer NOTIFY changed)
    Q_PROPERTY(bool canFlip READ canFlip NOTIFY changed)
    Q_PROPERTY(bool exiting READ exiting NOTIFY changed)
public:
    explicit TypingModeFlashcardModel(QObject* parent = nullptr);
    ~TypingModeFlashcardModel() override;

    QString prompt() const;
    QString answer() const;
    QString category() const;
    QVariantMap backFace() const;
    QVariantList cells() const;
    int cursor() const { return cursor_; }
    TypingModeState state() const { return state_; }
    QString stateName() const;
    QString statusKey() const;
    bool inputActive() const { return state_ == TypingModeState::input; }
    bool showCorrectAnswer() const { return showAnswer_; }
    bool canFlip() const { return submitted_; }
    bool exiting() const { return exiting_; }
    QStringList typedLetters() const { return typed_; }

    // The hidden field's text after an edit; true when the view sets it back to one space.
    Q_INVOKABLE bool fieldEdited(const QString& text);
    // A tap on a letter cell (by its index among all cells).
    Q_INVOKABLE void cellTapped(int cellIndex);
    Q_INVOKABLE void swipeLeft();
    Q_INVOKABLE void swipeRight();
    // Enters the typed letters as the answer (the view calls it through fieldEdited).
    void submit(const QStringList& letters);

signals:
    void changed();
    // The card reported its answer.
    void completed();

protected:
    void cardReplaced() override;

private:
    void reset();
    void report();
    bool isLastCard() const;
    int letterIndexOfCell(int cellIndex) const;

    std::vector<TypingModeChar> parsed_;
    QStringList typed_;  // one entry per letter cell, empty when not typed
    int cursor_ = 0;
    TypingModeState state_ = TypingModeState::input;
    std::optional<TypingModeComparisonResult> result_;
    bool showAnswer_ = false;
    bool submitted_ = false;
    bool exiting_ = false;
    bool reported_ = false;
    std::unique_ptr<DebounceTimer> timer_;
};

}  // namespace tavirol
