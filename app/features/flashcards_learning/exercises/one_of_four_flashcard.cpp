/*
 * Builds a multiple-choice question from a word card and runs it through a chain of timers to the
 * report. A tap shows the option as selected, then judge either completes the card or marks the
 * option incorrect and later hides it. Hiding the last wrong option completes the card too, so
 * complete is reached by two paths and guards itself. The flags selecting_, completed_ and
 * finishing_ block input in turn, and cancelAll has to run before a card's state is replaced,
 * because the timer callbacks know only option indexes.
 */
#include "features/flashcards_learning/exercises/one_of_four_flashcard.h"

#include "features/flashcards_learning/exercises/lesson_card_voice.h"
#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "shared/components/lesson_engine.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/helpers/guarded.h"
#include "shared/models/word_isar.h"
#include "shared/services/user_preference_service.h"

#include <QRandomGenerator>
#include <QVariantMap>

namespace tavirol {

namespace {
// Trimming and case folding make " Bank" and "bank" equal when answers are compared.
QString folded(const QString& s) { return s.trimmed().toCaseFolded(); }

const DevLogger& oneOfFourLog() {
    static const DevLogger log(QStringLiteral("one_of_four_flashcard"));
    return log;
}

std::pair<bool, bool> soundSwitchesOf(const UserPreference& prefs) {
    return {prefs.enableSounds, prefs.flashcardLearningPreferences.playTranslation};
}

QString stateName(OneOfFourOptionState s) {
    switch (s) {
        case OneOfFourOptionState::normal: return QStringLiteral("normal");
        case OneOfFourOptionState::selected: return QStringLiteral("selected");
        case OneOfFourOptionState::correct: return QStringLiteral("correct");
        case OneOfFourOptionState::incorrect: return QStringLiteral("incorrect");
        case OneOfFourOptionState::hidden: return QStringLiteral("hidden");
    }
    return {};
}
}  // namespace

// The card's first word is the answer and the others are distractors. Throws std::invalid_argument
// for a card of another type, with fewer than four words or with a null first word; cardReplaced
// catches it.
OneOfFourQuestion OneOfFourQuestion::fromWordCard(const RepetitionWordCard& card,
                                                  const std::function<std::size_t(std::size_t)>& below) {
    const auto terms = card.words();
    if (!card.isOneOfFour() || !terms || terms->size() < 4 || !terms->front())
        throw std::invalid_argument("Invalid word card for one-of-four question");
    OneOfFourQuestion q;
    switch (card.type()) {
        case RepetitionWordCardType::oneOfFourTranslation: q.type = OneOfFourQuestionType::chooseTranslation; break;
        case RepetitionWordCardType::oneOfFourTerm: q.type = OneOfFourQuestionType::chooseTerm; break;
        default: throw std::invalid_argument("Invalid card type for one-of-four question");
    }
    // Taken before the shuffle, which moves the first word elsewhere.
    q.word = terms->front();
    q.words = *terms;
    const auto random = below ? below : [](std::size_t n) { return static_cast<std::size_t>(QRandomGenerator::global()->bounded(static_cast<quint64>(n))); };
    // Each draw must lie below i: four words take draws below 4, 3 and 2.
    for (std::size_t i = q.words.size(); i > 1; --i) std::swap(q.words[i - 1], q.words[random(i)]);
    // Finds the answer's new place by comparing the word references, not their texts, which may
    // repeat.
    for (std::size_t i = 0; i < q.words.size(); ++i)
        if (q.words[i] == q.word) q.correctIndex = static_cast<int>(i);
    const bool chooseTranslation = q.type == OneOfFourQuestionType::chooseTranslation;
    q.questionText = chooseTranslation ? WordIsarX::displayText(*q.word) : WordIsarX::displayTranslation(*q.word);
    if (q.word->information) {
        const auto category = q.word->information->displayLexicalCategory();
        if (category && !category->isEmpty()) q.partOfSpeech = category;
    }
    // A null distractor keeps its slot with an empty text, so option indexes stay in line with
    // words.
    for (const WordRef& w : q.words)
        q.options << (w ? (chooseTranslation ? WordIsarX::displayTranslation(*w) : WordIsarX::displayText(*w)) : QString());
    return q;
}

// Besides the answer itself, an option with the same folded text counts as right: when two words
// share a translation, the user cannot tell them apart. Indexes out of range are wrong.
bool OneOfFourQuestion::isRight(int index) const {
    if (index == correctIndex) return true;
    if (index < 0 || index >= options.size()) return false;
    return folded(options[index]) == folded(options[correctIndex]);
}

OneOfFourFlashcardModel::OneOfFourFlashcardModel(QObject* parent)
    : ExerciseCardModel(parent),
      autoplay_(debounceTimersPod().create()),
      selection_(debounceTimersPod().create()),
      finishAnimation_(debounceTimersPod().create()),
      finishCallback_(debounceTimersPod().create()) {
    // A change of either sound switch while the card is on top arms the question's sound anew.
    guarded(oneOfFourLog(), QStringLiteral("Following the sound switches"), [this] {
        UserPreferenceService& service = userPreferencesPod();
        soundSwitches_ = soundSwitchesOf(service.state());
        // With this as context, Qt ends the connection when the model is destroyed.
        connect(&service, &UserPreferenceService::changed, this, [this, &service] {
            const auto switches = soundSwitchesOf(service.state());
            // The signal also comes for other preferences, and those must not replay the question.
            if (switches == soundSwitches_) return;
            soundSwitches_ = switches;
            if (!completed_ && !finishing_) scheduleAutoplay();
        });
    });
}

OneOfFourFlashcardModel::~OneOfFourFlashcardModel() { cancelAll(); }

void OneOfFourFlashcardModel::cancelAll() {
    autoplay_->cancel();
    selection_->cancel();
    finishAnimation_->cancel();
    finishCallback_->cancel();
    hideTimers_.clear();
}

QVariantList OneOfFourFlashcardModel::options() const {
    QVariantList out;
    if (!question_) return out;
    for (int i = 0; i < question_->options.size(); ++i) {
        const OneOfFourOptionState s = optionState(i);
        QVariantMap o;
        o.insert(QStringLiteral("text"), question_->options[i]);
        o.insert(QStringLiteral("state"), stateName(s));
        // Options are locked as a whole while a tap is being judged or the card is done, and
        // singly once they are incorrect or hidden.
        o.insert(QStringLiteral("disabled"), finishing_ || selecting_ || completed_ || s == OneOfFourOptionState::hidden ||
                                                 s == OneOfFourOptionState::incorrect);
        out << o;
    }
    return out;
}

// Only options whose state has changed are stored; a missing entry means normal.
OneOfFourOptionState OneOfFourFlashcardModel::optionState(int index) const {
    const auto it = states_.find(index);
    return it == states_.end() ? OneOfFourOptionState::normal : it->second;
}

void OneOfFourFlashcardModel::cardReplaced() {
    // Must come first: a selection or hide still pending from the old card would act on the option
    // with the same index in the new one.
    cancelAll();
    question_.reset();
    states_.clear();
    hidden_.clear();
    mistakes_ = 0;
    selecting_ = completed_ = finishing_ = false;
    if (card()) {
        try {
            question_ = OneOfFourQuestion::fromWordCard(*card(), below_);
        } catch (const std::invalid_argument&) {
            // The planner makes only valid cards; an invalid one shows an empty card.
        }
    }
    emit changed();
    // Runs after the question is built, since scheduleAutoplay does nothing without one.
    scheduleAutoplay();
}

void OneOfFourFlashcardModel::topReplaced() { scheduleAutoplay(); }

void OneOfFourFlashcardModel::scheduleAutoplay() {
    // Cancelled before the checks, so a card that is no longer on top loses its pending sound.
    autoplay_->cancel();
    if (!isTop() || !question_) return;
    autoplay_->start(exerciseTimingsPod().autoplayMs, [this] { playQuestionAudio(); });
}

void OneOfFourFlashcardModel::playQuestionAudio() {
    if (!question_) return;
    // The switches are read when the timer fires, not when it was armed.
    const UserPreference& prefs = userPreferencesPod().state();
    if (!prefs.enableSounds) return;
    // The spoken side is the one shown as the question: the term when a translation is to be
    // chosen, and the reverse, so the sound does not reveal the answer.
    const bool term = question_->type == OneOfFourQuestionType::chooseTranslation;
    if (!term && !prefs.flashcardLearningPreferences.playTranslation) return;
    lessonCardVoicePod().speak(*question_->word, term ? TtsTarget::origin : TtsTarget::translation);
}

void OneOfFourFlashcardModel::setState(int index, OneOfFourOptionState s) {
    states_[index] = s;
    emit changed();
}

void OneOfFourFlashcardModel::optionTapped(int index) {
    if (!question_ || index < 0 || index >= question_->options.size()) return;
    if (completed_ || finishing_ || selecting_) return;
    const OneOfFourOptionState s = optionState(index);
    if (s == OneOfFourOptionState::hidden || s == OneOfFourOptionState::correct || s == OneOfFourOptionState::incorrect)
        return;
    // A question not yet spoken stays silent once the user has answered.
    autoplay_->cancel();
    selection_->cancel();
    const bool right = question_->isRight(index);
    // Set before setState, whose changed signal makes the view read the options again, now
    // disabled.
    selecting_ = true;
    setState(index, OneOfFourOptionState::selected);
    selection_->start(exerciseTimingsPod().selectionMs, [this, index, right] {
        // An earlier wrong option may hide during this wait and complete the card. With the
        // default times, a wrong tap at 0 ms is judged at 90 and hidden at 540; a tap at 500 would
        // be judged at 590, after that completion.
        if (completed_ || finishing_) return;
        judge(index, right);
    });
}

void OneOfFourFlashcardModel::judge(int index, bool right) {
    if (completed_) return;
    selecting_ = false;
    if (right) {
        complete(index);
        return;
    }
    // Counted per wrong judgement; options hidden later add nothing.
    ++mistakes_;
    const OneOfFourOptionState s = optionState(index);
    if (s == OneOfFourOptionState::hidden || s == OneOfFourOptionState::incorrect) {
        emit changed();
        return;
    }
    setState(index, OneOfFourOptionState::incorrect);
    lessonEffectsPod().playNegativeSound();
    lessonEffectsPod().errorHaptic();
    // Each option has its own timer, so two wrong answers given within the hide time both
    // disappear; a shared one would lose the first.
    auto& timer = hideTimers_[index];
    if (!timer) timer = debounceTimersPod().create();
    timer->start(exerciseTimingsPod().hideMs, [this, index] { hideOption(index); });
}

// Completes the card when only right options are left. With options A, B, C, D and C right, hiding
// A, B and D leaves C, and the card completes with three mistakes.
void OneOfFourFlashcardModel::hideOption(int index) {
    // The timer is dropped after this call returns: it may be the one that is firing.
    hidden_.insert(index);
    setState(index, OneOfFourOptionState::hidden);
    // An option may still hide after the right answer was tapped; the card is then not completed
    // again.
    if (completed_ || !question_) return;
    std::vector<int> remaining;
    // Options marked incorrect but not yet hidden still count as remaining, so completion waits
    // for the last one to disappear.
    for (int i = 0; i < question_->options.size(); ++i)
        if (!hidden_.contains(i)) remaining.push_back(i);
    // Tests every remaining option rather than counting to one, because two options may share the
    // right text. The empty check is needed as all_of is true for an empty range.
    const bool onlyRightLeft = !remaining.empty() &&
                               std::all_of(remaining.begin(), remaining.end(), [this](int i) { return question_->isRight(i); });
    if (onlyRightLeft) complete(question_->correctIndex);
}

void OneOfFourFlashcardModel::complete(int index) {
    if (completed_) return;
    // Set before setState, so the refresh it triggers already shows the options disabled.
    completed_ = true;
    selecting_ = false;
    setState(index, OneOfFourOptionState::correct);
    lessonEffectsPod().playPositiveSound();
    scheduleFinish();
}

// Two delays in a row: 700 ms with the right answer on show, then finishing_ is set and 300 ms
// pass before the report, by default one second after completion.
void OneOfFourFlashcardModel::scheduleFinish() {
    finishAnimation_->cancel();
    finishCallback_->cancel();
    finishAnimation_->start(exerciseTimingsPod().finishAnimationMs, [this] {
        finishing_ = true;
        emit changed();
        finishCallback_->start(exerciseTimingsPod().exitMs, [this] {
            // Copied so that the signal carries the number given to the engine even if the card is
            // replaced in between, which zeroes mistakes_.
            const int count = mistakes_;
            lessonEnginePod().completeOneOfFourCard(count);
            emit completed(count);
        });
    });
}

}  // namespace tavirol
