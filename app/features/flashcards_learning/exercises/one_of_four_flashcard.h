#pragma once
// The one-of-four exercise: a question (a term or its translation) and four answers. Taps are
// judged after 90 ms; a wrong option shakes and hides after 450 ms; the right one stays green
// for 700 ms, then the card leaves and reports its mistakes 300 ms later. An option whose text
// equals the right answer's (trimmed, case-folded) counts as right too.
#include "features/flashcards_learning/exercises/exercise_card_model.h"

#include <QVariantList>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

namespace tavirol {

class DebounceTimer;

enum class OneOfFourQuestionType { chooseTranslation, chooseTerm };
enum class OneOfFourOptionState { normal, selected, correct, incorrect, hidden };

struct OneOfFourQuestion {
    OneOfFourQuestionType type = OneOfFourQuestionType::chooseTranslation;
    WordRef word;
    std::vector<WordRef> words;
    QString questionText;
    std::optional<QString> partOfSpeech;
    QStringList options;
    int correctIndex = 0;

    // Shuffles the card's terms with `below(n)` (a random index under n); throws
    // std::invalid_argument for a card that is no one-of-four card of four terms or more.
    static OneOfFourQuestion fromWordCard(const RepetitionWordCard& card,
                                          const std::function<std::size_t(std::size_t)>& below = {});
    // The option's text equals the right answer's.
    bool isRight(int index) const;
};

class OneOfFourFlashcardModel : public tavirol::ExerciseCardModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString questionText READ questionText NOTIFY cardChanged)
    Q_PROPERTY(QString partOfSpeech READ partOfSpeech NOTIFY cardChanged)
    // Each option: {"text", "state" ("normal", "selected", "correct", "incorrect", "hidden"), "disabled"}.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(bool finishing READ isFinishing NOTIFY changed)
    Q_PROPERTY(int mistakes READ mistakes NOTIFY changed)
public:
    explicit OneOfFourFlashcardModel(QObject* parent = nullptr);
    ~OneOfFourFlashcardModel() override;

    const std::optional<OneOfFourQuestion>& question() const { return question_; }
    QString questionText() const { return question_ ? question_->questionText : QString(); }
    QString partOfSpeech() const { return question_ ? question_->partOfSpeech.value_or(QString()) : QString(); }
    QVariantList options() const;
    OneOfFourOptionState optionState(int index) const;
    bool isFinishing() const { return finishing_; }
    bool isCompleted() const { return completed_; }
    int mistakes() const { return mistakes_; }

    Q_INVOKABLE void optionTapped(int index);
    // Tests choose the order of the options.
    void setShuffle(std::function<std::size_t(std::size_t)> below) { below_ = std::move(below); }

signals:
    void changed();
    // Reported to the engine with the count of mistakes.
    void completed(int mistakes);

protected:
    void cardReplaced() override;
    void topReplaced() override;

private:
    void judge(int index, bool right);
    void hideOption(int index);
    void complete(int index);
    void scheduleFinish();
    void scheduleAutoplay();
    void playQuestionAudio();
    void setState(int index, OneOfFourOptionState s);
    void cancelAll();

    std::optional<OneOfFourQuestion> question_;
    std::map<int, OneOfFourOptionState> states_;
    std::set<int> hidden_;
    int mistakes_ = 0;
    bool selecting_ = false;
    bool completed_ = false;
    bool finishing_ = false;
    std::function<std::size_t(std::size_t)> below_;
    std::pair<bool, bool> soundSwitches_;  // enableSounds, playTranslation
    std::unique_ptr<DebounceTimer> autoplay_, selection_, finishAnimation_, finishCallback_;
    std::map<int, std::unique_ptr<DebounceTimer>> hideTimers_;
};

}  // namespace tavirol
