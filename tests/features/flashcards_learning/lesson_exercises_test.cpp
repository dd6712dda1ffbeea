// The exercise cards, the celebrations and the first-lesson guide on a hand-moved clock,
// against a fake engine and recorded sounds and haptics.
#include "base/errors/app_error.h"
#include "features/flashcards_learning/exercises/first_lesson_guide.h"
#include "features/flashcards_learning/exercises/lesson_celebrations.h"
#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "features/flashcards_learning/exercises/match_pairs_flashcard.h"
#include "features/flashcards_learning/exercises/one_of_four_flashcard.h"
#include "features/flashcards_learning/exercises/onboarding_guide.h"
#include "features/flashcards_learning/exercises/typing_mode_flashcard.h"
#include "features/flashcards_learning/flashcards_stack.h"
#include "features/flashcards_learning/exercises/lesson_card_voice.h"
#include "shared/services/user_preference_service.h"
#include "support/failing_term_speaker.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_lesson_engine.h"
#include "main/isar_collections.h"
#include "services/isar/isar_service.h"
#include "shared/services/user_preference_service.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QDir>

#include <functional>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Stands in for sounds and haptics by writing one word per effect in the order played, so tests
// can compare the whole list. When failWith is set, the effect throws before it is written down,
// so a failed effect leaves no entry.
struct RecordedEffects final : LessonEffects {
    QStringList calls;
    std::optional<QString> failWith;  // set: every effect throws an AppError with this key
    void playPositiveSound() override { record(QStringLiteral("positive")); }
    void playNegativeSound() override { record(QStringLiteral("negative")); }
    void playPairMatchedSound() override { record(QStringLiteral("matched")); }
    void playTreatLandSound() override { record(QStringLiteral("treatLand")); }
    void errorHaptic() override { record(QStringLiteral("errorHaptic")); }
    void lightHaptic() override { record(QStringLiteral("lightHaptic")); }

private:
    void record(const QString& effect) {
        if (failWith) throw AppError("the effect cannot play", *failWith);
        calls << effect;
    }
};

// What fails in a row of the exercise cards' failure tables.
enum class ExerciseFailure { engine, effects, voice };

// What a dependency throws when a test makes it fail; the key must reach the log.
const QString kUnreadableKey = QStringLiteral("common.errors.unreadable_profile");
// Marked as not returning, so callers such as failIf can use it in a branch that yields no value.
[[noreturn]] void throwUnreadable() { throw AppError("the profile cannot be read", kUnreadableKey); }

// What the cards said: "<term id> <target>" in order.
struct RecordedVoice final : LessonCardVoice {
    QStringList said;
    void speak(const WordIsar& term, TtsTarget target) override {
        // A term with id 2 spoken as the origin is kept as "2 TtsTarget.origin". This is the form
        // the tables below expect.
        said << QString::number(term.id) + u' ' + TtsTargets::toString(target);
    }
};

// Answers with the default amounts and a settable remainder for today. The 100 is high enough not
// to cap the short lessons here, and a test for the cap lowers it. With failing set, both readings
// throw.
struct FixedTreats final : LessonTreatsSource {
    std::int64_t left = 100;
    bool failing = false;
    TreatsAmounts amounts() const override {
        if (failing) throwUnreadable();
        return TreatsAmounts{};
    }
    std::int64_t studyTreatsLeftToday() const override {
        if (failing) throwUnreadable();
        return left;
    }
};

// Lets a test choose what the guide is told and which single reading throws. The other two
// readings go on answering, so each one can be shown to matter by itself.
struct GuideSettings final : FirstLessonGuideSettings {
    enum class Part { none, enabled, onboarding, started };
    bool enabled = true;
    bool onboarding = false;
    std::int64_t started = 1;
    Part failing = Part::none;
    bool guideEnabled() const override { return failIf(Part::enabled, enabled); }
    bool isOnboardingLesson() const override { return failIf(Part::onboarding, onboarding); }
    std::int64_t startedLessons() const override { return failIf(Part::started, started); }

private:
    template <class T>
    T failIf(Part part, T value) const {
        if (failing == part) throwUnreadable();
        return value;
    }
};

// Gives the card models a fake engine, a clock that moves only through advance(), and recorded
// effects. The models are built inside the tests, after these have been installed. Time limits can
// therefore be checked to the millisecond: one step short of the limit nothing has happened, one
// step more and it has.
class LessonExercisesFixture : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        engine = std::make_shared<test::FakeLessonEngine>();
        lessonEnginePod.overrideWith(engine);
        timers = std::make_shared<test::ManualDebounceTimers>();
        debounceTimersPod.overrideWith(timers);
        effects = std::make_shared<RecordedEffects>();
        lessonEffectsPod.overrideWith(effects);
    }
    // Makes the dependency fail with the key (and only that one).
    void failing(ExerciseFailure failure, const QString& key) {
        // The three sources of failure are cleared before one is chosen. The helper is called once
        // per table row, and a failure left from the previous row could otherwise be the one that
        // gets logged.
        engine->failWith.reset();
        effects->failWith.reset();
        lessonCardVoicePod.overrideWith(nullptr);
        switch (failure) {
            case ExerciseFailure::engine: engine->failWith = key; break;
            case ExerciseFailure::effects: effects->failWith = key; break;
            case ExerciseFailure::voice: lessonCardVoicePod.overrideWith(std::make_shared<test::FailingLessonCardVoice>(key)); break;
        }
    }
    // The top card of a stack of `below + 1` cards.
    template <class Card>
    std::shared_ptr<const RepetitionWordCard> onTop(std::shared_ptr<Card> card, int below = 1) {
        // The stack is rebuilt from the bottom up and the given card goes in last, which makes it
        // the top one. With below = 0 it is also the last card of the lesson, a case in which the
        // typing card reports at once. The fillers use ids from 900 so that they do not clash with
        // the test's own terms.
        engine->stack.clear();
        for (int i = 0; i < below; ++i)
            engine->stack.push_back(std::make_shared<OriginFirstCard>(test::lessonTerm(900 + i, "x", "y")));
        engine->stack.push_back(card);
        return card;
    }
    std::shared_ptr<test::FakeLessonEngine> engine;
    std::shared_ptr<test::ManualDebounceTimers> timers;
    std::shared_ptr<RecordedEffects> effects;
};

// ---- typing ----

TEST(TypingModeHelperTest, ComparesAnswersCellByCell) {
    struct Case {
        QString expected;
        QString typed;
        bool correct;
        bool partial;
    };
    // An e followed by a combining accent is two code points but one letter to the reader. It has
    // to compare equal to the single é.
    const QString decomposedE = QStringLiteral("cafe\u0301");
    // The rows fix where partial ends. An accent that differs makes a partial match even in a
    // one-letter word, as for ä and a. For Straße, "strass" has two wrong letters of six and is
    // partial. For house, "hxxxe" has three wrong of five and is incorrect. Case does not count.
    const Case cases[] = {
        {QStringLiteral("Straße"), QStringLiteral("STRAßE"), true, false},
        {QStringLiteral("Straße"), QStringLiteral("strase"), false, true},
        {QStringLiteral("Straße"), QStringLiteral("strass"), false, true},  // "strasse" submits after six letters
        {QStringLiteral("café"), QStringLiteral("cafe"), false, true},
        {QStringLiteral("café"), QStringLiteral("cafè"), false, true},
        {QStringLiteral("cafe"), QStringLiteral("café"), false, true},
        {QStringLiteral("café"), decomposedE, true, false},
        {QStringLiteral("house"), QStringLiteral("hxxxe"), false, false},
        {QStringLiteral("x"), QStringLiteral("y"), false, false},
        {QStringLiteral("ab"), QStringLiteral("xy"), false, false},
        {QStringLiteral("ä"), QStringLiteral("a"), false, true},
        {QStringLiteral("Œuvre"), QStringLiteral("œuvre"), true, false},
    };
    for (const Case& c : cases) {
        const auto r = TypingModeHelper::compareAnswer(c.expected, TypingModeHelper::codePoints(c.typed));
        EXPECT_EQ(r.isCorrect, c.correct) << c.expected.toStdString() << " / " << c.typed.toStdString();
        EXPECT_EQ(r.isPartial, c.partial) << c.expected.toStdString() << " / " << c.typed.toStdString();
    }
    // ß is folded to the two letters "ss", which is not equal to a single "s", so the cell is
    // wrong and not merely close. Œ against O is wrong as well, whereas é against E differs by its
    // accent and counts as partial.
    EXPECT_EQ(TypingModeHelper::compareChar(QStringLiteral("ß"), QStringLiteral("s")), TypingModeCellState::incorrect);
    EXPECT_EQ(TypingModeHelper::compareChar(QStringLiteral("Œ"), QStringLiteral("O")), TypingModeCellState::incorrect);
    EXPECT_EQ(TypingModeHelper::compareChar(QStringLiteral("é"), QStringLiteral("E")), TypingModeCellState::partial);
    EXPECT_EQ(TypingModeHelper::compareChar(QStringLiteral("É"), QStringLiteral("é")), TypingModeCellState::correct);
    // A wrong count of letters makes every typed cell wrong.
    const auto shortAnswer = TypingModeHelper::compareAnswer(QStringLiteral("abc"), {QStringLiteral("a")});
    // The typed "a" matches the first letter of "abc", yet it is marked incorrect. The result has
    // one state per typed cell, so it holds one entry and not three.
    EXPECT_EQ(shortAnswer.cellStates, std::vector{TypingModeCellState::incorrect});
}

TEST(TypingModeHelperTest, ParsesHintsAndCodePoints) {
    // The string below also has 23 distinct characters, so the size and the loop together pin down
    // the exact set.
    EXPECT_EQ(TypingModeHelper::hintCharacters().size(), 23);
    for (const QChar c : QStringLiteral(" -.,!?:;'\"()[]/\\‘’“”`«»"))
        EXPECT_TRUE(TypingModeHelper::isHintCharacter(QString(c))) << QString(c).toStdString();
    // The low opening quote is not in the set, unlike the other quotation marks above, so it
    // counts as a letter to be typed.
    for (const QString c : {QStringLiteral("7"), QStringLiteral("a"), QStringLiteral("_"), QStringLiteral("„")})
        EXPECT_FALSE(TypingModeHelper::isHintCharacter(c)) << c.toStdString();
    EXPECT_EQ(TypingModeHelper::getLetterCount(QStringLiteral("New York")), 7);
    // Index 3 is the space between the words. Hint characters take a cell but no typed letter,
    // which is why eight characters give seven letters.
    EXPECT_EQ(TypingModeHelper::parseWord(QStringLiteral("New York"))[3].type, TypingModeCharType::hint);
    // The e with a combining accent, the t and the ready-made é are three cells, although the
    // string has four code points.
    EXPECT_EQ(TypingModeHelper::getLetterCount(QStringLiteral("e\u0301t\u00E9")), 3);
    EXPECT_EQ(TypingModeHelper::getLetterCount(QStringLiteral("\U0001D49Cb")), 2);  // one cell outside the basic plane
    EXPECT_EQ(TypingModeHelper::getLetterCount(QStringLiteral("?!")), 0);
    EXPECT_EQ(TypingModeHelper::normalizeChar(QStringLiteral("ß")), QStringLiteral("ss"));
    EXPECT_EQ(TypingModeHelper::normalizeChar(QStringLiteral("Ø")), QStringLiteral("O"));
    // A letter with nothing to fold gives no value at all, rather than the letter itself.
    EXPECT_EQ(TypingModeHelper::normalizeChar(QStringLiteral("z")), std::nullopt);
}

class TypingModeFlashcardModelTest : public LessonExercisesFixture {
protected:
    // Types each character as the hidden field reports it: the space, then the letter.
    void type(TypingModeFlashcardModel& vm, const QString& text) {
        // The hidden field rests on a single space. A typed letter arrives as the space plus the
        // letter, and a deleted space, the empty string, is how a backspace is noticed. Going by
        // code points keeps a character outside the basic plane in one piece.
        for (const QString& c : TypingModeHelper::codePoints(text)) vm.fieldEdited(QStringLiteral(" ") + c);
    }
};

TEST_F(TypingModeFlashcardModelTest, FieldEditsFillCellsAndSubmit) {
    TypingModeFlashcardModel vm;
    vm.setCard(onTop(std::make_shared<TypingModeCard>(test::lessonTerm(1, "New York", "Nowy Jork"))));
    // Eight cells stand for seven letters and the gap. Indexes into cells count the gap, while the
    // cursor and the typed letters do not.
    EXPECT_EQ(vm.cells().size(), 8);
    EXPECT_EQ(vm.cells()[3].toMap()[QStringLiteral("kind")], QStringLiteral("space"));
    EXPECT_FALSE(vm.fieldEdited(QStringLiteral(" ")));       // the space alone: nothing
    EXPECT_TRUE(vm.fieldEdited(QStringLiteral("  ")));       // a typed space is ignored
    EXPECT_EQ(vm.cursor(), 0);
    EXPECT_TRUE(vm.fieldEdited(QString()));                  // backspace in the first cell
    EXPECT_EQ(vm.cursor(), 0);
    EXPECT_TRUE(vm.fieldEdited(QStringLiteral(" abq")));     // a paste keeps its last character
    EXPECT_EQ(vm.typedLetters().first(), QStringLiteral("q"));
    // The pasted q has moved the cursor to 1, and these two letters bring it to 3. The empty edit
    // that follows then clears the letter at index 2 and leaves the cursor there.
    type(vm, QStringLiteral("ew"));
    vm.fieldEdited(QString());                               // backspace after the third letter
    EXPECT_EQ(vm.cursor(), 2);
    EXPECT_EQ(vm.typedLetters()[2], QString());
    // Typing from a tapped cell overwrites what is there: q and e give way to n and e, and w fills
    // the cleared third place. Three of seven letters are not enough to submit. The four that
    // follow are.
    vm.cellTapped(0);
    type(vm, QStringLiteral("new"));
    EXPECT_EQ(vm.state(), TypingModeState::input);
    type(vm, QStringLiteral("york"));
    EXPECT_EQ(vm.state(), TypingModeState::resultCorrect);
    EXPECT_FALSE(vm.inputActive());
    EXPECT_EQ(effects->calls, QStringList{QStringLiteral("positive")});
}

TEST_F(TypingModeFlashcardModelTest, ReportsByResultAndPlace) {
    struct Case {
        QString typed;
        bool last;
        QString state;
        QString report;
        bool showsAnswer;
    };
    // On the last card the report is made as soon as the word is complete, with no swipe and no
    // delay. The fourth row has the same partial answer with a card below it: nothing is reported,
    // because the card waits for the user.
    const Case cases[] = {
        {QStringLiteral("cafe"), true, QStringLiteral("resultPartial"), QStringLiteral("typing almost ignored"), true},
        {QStringLiteral("xxxx"), true, QStringLiteral("resultIncorrect"), QStringLiteral("typing dontRemember typingIncorrect"), true},
        {QStringLiteral("café"), true, QStringLiteral("resultCorrect"), QStringLiteral("typing remember typingCorrect"), false},
        {QStringLiteral("cafe"), false, QStringLiteral("resultPartial"), QString(), true},
    };
    for (const Case& c : cases) {
        engine->calls.clear();
        TypingModeFlashcardModel vm;
        vm.setCard(onTop(std::make_shared<TypingModeCard>(test::lessonTerm(1, "café", "coffee shop")), c.last ? 0 : 1));
        type(vm, c.typed);
        EXPECT_EQ(vm.stateName(), c.state) << c.typed.toStdString();
        EXPECT_EQ(vm.showCorrectAnswer(), c.showsAnswer) << c.typed.toStdString();
        EXPECT_EQ(engine->calls, c.report.isEmpty() ? QStringList{} : QStringList{c.report}) << c.typed.toStdString();
        // The size must stay the same after five seconds, which also shows that a right answer on
        // the last card is not reported a second time by its own advance timer.
        timers->advance(5000);  // nothing waits on a partial answer
        EXPECT_EQ(engine->calls.size(), c.report.isEmpty() ? 0 : 1);
    }
}

TEST_F(TypingModeFlashcardModelTest, CorrectAnswerAdvancesByItselfUnlessSwiped) {
    TypingModeFlashcardModel vm;
    vm.setCard(onTop(std::make_shared<TypingModeCard>(test::lessonTerm(1, "cat", "kot"))));
    vm.swipeRight();  // before submitting: nothing
    EXPECT_TRUE(engine->calls.isEmpty());
    type(vm, QStringLiteral("cat"));
    // A right answer is shown for 450 ms and then leaves for 300 ms, so the report comes 750 ms
    // after the last letter. Both limits are checked at one millisecond before and at the exact
    // time.
    timers->advance(449);
    EXPECT_FALSE(vm.exiting());
    timers->advance(1);
    EXPECT_TRUE(vm.exiting());
    timers->advance(299);
    EXPECT_TRUE(engine->calls.isEmpty());
    timers->advance(1);
    EXPECT_EQ(engine->calls, QStringList{QStringLiteral("typing remember typingCorrect")});

    TypingModeFlashcardModel swiped;
    engine->calls.clear();
    swiped.setCard(onTop(std::make_shared<TypingModeCard>(test::lessonTerm(2, "dog", "pies"))));
    type(swiped, QStringLiteral("dog"));
    timers->advance(200);
    swiped.swipeLeft();  // a left swipe during the 450 ms still reports remember
    // The swipe came 200 ms into the wait. Running the clock far past the 750 ms shows that the
    // timer left from the answer does not report the card again.
    timers->advance(5000);
    EXPECT_EQ(engine->calls, QStringList{QStringLiteral("typing remember typingCorrect")});
}

TEST_F(TypingModeFlashcardModelTest, SwipesBeforeSubmitting) {
    struct Case {
        QString text;
        int below;
        bool left;
        QString report;
    };
    // Before an answer, a left swipe gives up on the word and a right swipe does nothing. The
    // second row is the last card, where giving up is reported as a wrong typing answer and not as
    // a plain dontRemember.
    const Case cases[] = {
        {QStringLiteral("cat"), 1, true, QStringLiteral("dontRemember")},
        {QStringLiteral("cat"), 0, true, QStringLiteral("typing dontRemember typingIncorrect")},
        {QStringLiteral("cat"), 1, false, QString()},
        {QStringLiteral("?!"), 1, false, QString()},  // nothing to type: a right swipe still reports nothing
        {QStringLiteral("?!"), 1, true, QStringLiteral("dontRemember")},
    };
    for (const Case& c : cases) {
        engine->calls.clear();
        TypingModeFlashcardModel vm;
        vm.setCard(onTop(std::make_shared<TypingModeCard>(test::lessonTerm(1, c.text, "t")), c.below));
        c.left ? vm.swipeLeft() : vm.swipeRight();
        EXPECT_EQ(engine->calls, c.report.isEmpty() ? QStringList{} : QStringList{c.report}) << c.text.toStdString();
    }
}

// A failing engine or effect is logged; the card still shows its result and ends.
TEST_F(TypingModeFlashcardModelTest, AFailingEngineOrEffectIsLoggedNotThrown) {
    using Vm = TypingModeFlashcardModel;
    struct Case {
        const char* name;
        ExerciseFailure failure;
        QString text;
        int below;
        std::function<void(Vm&)> act;
        QString state;
        bool completed;
    };
    // Builds the action for a row. The text is captured by value, because the action runs later,
    // when the argument of this call is gone.
    const auto typed = [this](const QString& text) { return [this, text](Vm& vm) { type(vm, text); }; };
    // A card is completed when it reports, even if the report fails. The first row expects no
    // completion for another reason: a wrong answer above another card waits for a swipe, and
    // there only the sound fails.
    const Case cases[] = {
        {"fieldEdited", ExerciseFailure::effects, QStringLiteral("cat"), 1, typed(QStringLiteral("xyz")),
         QStringLiteral("resultIncorrect"), false},
        {"fieldEdited on the last card", ExerciseFailure::engine, QStringLiteral("cat"), 0, typed(QStringLiteral("cat")),
         QStringLiteral("resultCorrect"), true},
        {"swipeRight after the answer", ExerciseFailure::engine, QStringLiteral("cat"), 1,
         [this](Vm& vm) {
             type(vm, QStringLiteral("xyz"));
             vm.swipeRight();
         },
         QStringLiteral("resultIncorrect"), true},
        {"swipeLeft without letters", ExerciseFailure::engine, QStringLiteral("?!"), 1, [](Vm& vm) { vm.swipeLeft(); },
         QStringLiteral("input"), true},
        {"swipeLeft", ExerciseFailure::engine, QStringLiteral("cat"), 1, [](Vm& vm) { vm.swipeLeft(); },
         QStringLiteral("input"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own key, such as typing.errors.swipeLeft_without_letters. A message
        // logged by an earlier row therefore cannot satisfy the check at the end of this one.
        const QString key = QStringLiteral("typing.errors.") + QString::fromLatin1(c.name).replace(u' ', u'_');
        failing(c.failure, key);
        Vm vm;
        bool completed = false;
        QObject::connect(&vm, &Vm::completed, [&completed] { completed = true; });
        vm.setCard(onTop(std::make_shared<TypingModeCard>(test::lessonTerm(1, c.text, "t")), c.below));
        ASSERT_NO_THROW(c.act(vm));
        EXPECT_EQ(vm.stateName(), c.state);
        EXPECT_EQ(completed, c.completed);
        EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
    }
}

// ---- one of four ----

class OneOfFourFlashcardModelTest : public LessonExercisesFixture {
protected:
    // Terms 1..4; the question term 1 lands at index 0 (no shuffling).
    void show(OneOfFourFlashcardModel& vm, const QString& fourthTranslation = QStringLiteral("four")) {
        // Picking the last of the n remaining places swaps an item with itself, so the order stays
        // as given: option i shows the translation of term i + 1. The tests below tap by index and
        // depend on this.
        vm.setShuffle([](std::size_t n) { return n - 1; });
        // The question speaks only while its card is on top, so the flag is set before the card
        // arrives.
        vm.setTop(true);
        vm.setCard(onTop(std::make_shared<OneOfFourTranslationCard>(std::vector<WordRef>{
            test::lessonTerm(1, "one", "jeden"), test::lessonTerm(2, "two", "dwa"), test::lessonTerm(3, "three", "trzy"),
            test::lessonTerm(4, "four", fourthTranslation)})));
    }
    // Reads the state by its name from the same map the screen draws from, and not from the enum.
    QString state(const OneOfFourFlashcardModel& vm, int i) { return vm.options()[i].toMap()[QStringLiteral("state")].toString(); }
};

TEST_F(OneOfFourFlashcardModelTest, BuildsQuestions) {
    const std::vector<WordRef> four{test::lessonTerm(1, "one", "jeden"), test::lessonTerm(2, "two", "dwa"),
                                    test::lessonTerm(3, "three", "trzy"), test::lessonTerm(4, "four", "cztery")};
    // One question is built with a fixed pick and the other with the default one. The answer is
    // looked up through correctIndex both times, so the checks hold wherever it lands.
    const auto term = OneOfFourQuestion::fromWordCard(OneOfFourTermCard(four), [](std::size_t) { return 0; });
    // Display texts start with a capital.
    EXPECT_EQ(term.questionText, QStringLiteral("Jeden"));
    EXPECT_EQ(term.options.size(), 4);
    EXPECT_EQ(term.options[term.correctIndex], QStringLiteral("One"));
    const auto translation = OneOfFourQuestion::fromWordCard(OneOfFourTranslationCard(four));
    EXPECT_EQ(translation.questionText, QStringLiteral("One"));
    EXPECT_EQ(translation.options[translation.correctIndex], QStringLiteral("Jeden"));
    // A question needs four terms, and the card must be of one of the two question types. The
    // match-pairs card below has four terms and is still refused.
    EXPECT_THROW(OneOfFourQuestion::fromWordCard(OneOfFourTermCard({four[0], four[1], four[2]})), std::invalid_argument);
    EXPECT_THROW(OneOfFourQuestion::fromWordCard(MatchPairsCard(four)), std::invalid_argument);
}

// The card speaks its question's term by target: the term itself when the translation is
// asked for; the translation, when the term is, only while the lesson plays translations
// (off here; CourseLessonCardVoiceTest plays one).
TEST_F(OneOfFourFlashcardModelTest, TheQuestionSpeaksItsTermByTarget) {
    struct Case {
        const char* name;
        bool chooseTranslation;
        QStringList said;
    };
    const Case cases[] = {
        {"choose the translation", true, {"1 TtsTarget.origin"}},
        {"choose the term, translations silent", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(userPreferencesPod().state().flashcardLearningPreferences.playTranslation);
        auto voice = std::make_shared<RecordedVoice>();
        lessonCardVoicePod.overrideWith(voice);
        const std::vector<WordRef> four{test::lessonTerm(1, "one", "jeden"), test::lessonTerm(2, "two", "dwa"),
                                        test::lessonTerm(3, "three", "trzy"), test::lessonTerm(4, "four", "cztery")};
        std::shared_ptr<RepetitionWordCard> card;
        if (c.chooseTranslation) card = std::make_shared<OneOfFourTranslationCard>(four);
        else card = std::make_shared<OneOfFourTermCard>(four);
        OneOfFourFlashcardModel vm;
        vm.setShuffle([](std::size_t n) { return n - 1; });
        vm.setTop(true);
        vm.setCard(onTop(card));
        // The question is not spoken when the card is set but once the autoplay delay has run. The
        // silent row is checked after the same time, so its empty list is not simply too early.
        timers->advance(exerciseTimingsPod().autoplayMs);
        EXPECT_EQ(voice->said, c.said);
    }
}

TEST_F(OneOfFourFlashcardModelTest, ReportsMistakesOnTime) {
    struct Case {
        std::vector<int> wrongTaps;
        QString report;
    };
    // The taps count wrong options in turn. In the last row option 2 is tapped while option 1 is
    // still shaking, and both are counted.
    const Case cases[] = {{{}, QStringLiteral("oneOfFour 0")}, {{1}, QStringLiteral("oneOfFour 1")}, {{1, 2}, QStringLiteral("oneOfFour 2")}};
    for (const Case& c : cases) {
        engine->calls.clear();
        OneOfFourFlashcardModel vm;
        show(vm);
        for (int i : c.wrongTaps) {
            vm.optionTapped(i);
            timers->advance(90);
            EXPECT_EQ(state(vm, i), QStringLiteral("incorrect"));
        }
        vm.optionTapped(0);
        // After the right tap come 90 ms until it is judged and 1000 ms in which the result shows,
        // so the report is due at 1090. At 1089 the card is finishing but has not reported.
        timers->advance(1089);
        EXPECT_TRUE(engine->calls.isEmpty());
        EXPECT_TRUE(vm.isFinishing());
        timers->advance(1);
        EXPECT_EQ(engine->calls, QStringList{c.report});
    }
}

TEST_F(OneOfFourFlashcardModelTest, ThreeWrongTapsCompleteByThemselves) {
    OneOfFourFlashcardModel vm;
    show(vm);
    for (int i : {1, 2, 3}) {
        vm.optionTapped(i);
        timers->advance(90);
    }
    // The third wrong option shakes for 450 ms after being judged and is then hidden. With one
    // option left the card completes without a further tap.
    timers->advance(449);
    EXPECT_FALSE(vm.isCompleted());
    timers->advance(1);  // the third option hides: only the right one is left
    EXPECT_TRUE(vm.isCompleted());
    EXPECT_EQ(state(vm, 0), QStringLiteral("correct"));
    timers->advance(999);
    EXPECT_TRUE(engine->calls.isEmpty());
    // The same 1000 ms pass between completion and report as after a right tap. The three mistakes
    // are reported although the right option was never tapped.
    timers->advance(1);
    EXPECT_EQ(engine->calls, QStringList{QStringLiteral("oneOfFour 3")});
    EXPECT_EQ(effects->calls.count(QStringLiteral("negative")), 3);
    EXPECT_EQ(effects->calls.last(), QStringLiteral("positive"));
}

TEST_F(OneOfFourFlashcardModelTest, IgnoredTaps) {
    OneOfFourFlashcardModel vm;
    show(vm);
    vm.optionTapped(1);
    vm.optionTapped(0);  // during the 90 ms: ignored
    timers->advance(90);
    EXPECT_EQ(state(vm, 0), QStringLiteral("normal"));
    vm.optionTapped(1);  // shaking: ignored, no mistake
    // The 450 ms end the shaking and hide option 1. Of the four taps in this test only the first
    // is counted.
    timers->advance(450);
    vm.optionTapped(1);  // hidden: ignored
    timers->advance(90);
    EXPECT_EQ(vm.mistakes(), 1);
    EXPECT_EQ(state(vm, 1), QStringLiteral("hidden"));
}

TEST_F(OneOfFourFlashcardModelTest, AnOptionWithTheRightTextIsRight) {
    OneOfFourFlashcardModel vm;
    // The fourth translation differs from "jeden" by its capital and the spaces around it. Option
    // 3 is then accepted as right even though the question's own term is at index 0, because the
    // texts are compared and not the positions.
    show(vm, QStringLiteral(" Jeden "));
    vm.optionTapped(3);
    timers->advance(1090);
    EXPECT_EQ(engine->calls, QStringList{QStringLiteral("oneOfFour 0")});
}

// The question speaks again when a sound switch changes while it waits on top; other
// preference changes leave it silent.
TEST_F(OneOfFourFlashcardModelTest, ASoundSwitchChangeArmsTheQuestionSoundAgain) {
    using Change = std::function<QCoro::Task<void>()>;
    struct Case {
        const char* name;
        bool soundsBefore;
        bool top;
        Change change;
        QStringList said;
    };
    // A row speaks when a switch is turned on that concerns sound and the card is on top. Turning
    // sounds off, changing the word limit or being under another card must leave the recorder
    // empty.
    const Case cases[] = {
        {"sounds on", false, true, [] { return userPreferencesPod().setEnableSounds(true); }, {QStringLiteral("1 TtsTarget.origin")}},
        {"translation on", true, true, [] { return userPreferencesPod().setPlayingTranslation(true); },
         {QStringLiteral("1 TtsTarget.origin")}},
        {"sounds off", true, true, [] { return userPreferencesPod().setEnableSounds(false); }, {}},
        {"another switch", true, true, [] { return userPreferencesPod().setSessionWordsLimit(40); }, {}},
        {"not on top", false, false, [] { return userPreferencesPod().setEnableSounds(true); }, {}},
    };
    // The preference service saves on a database of the test's own.
    QDir().mkpath(path("docs"));
    auto isar = std::make_shared<IsarService>([folder = path("docs")] { return folder; });
    // The collections are registered before init opens the database. The sign-in and the loading
    // of the preferences follow, so that the setters used in the loop have a place to save to.
    isar->setCollections(isarCollections());
    isarServicePod.overrideWith(isar);
    test::runTask(isar->init());
    test::signIn(QStringLiteral("u-1"));
    test::runTask(userPreferencesPod().ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are brought to the row's starting point before the model exists. Done
        // later, these changes could themselves set off the question sound that the row is meant
        // to measure.
        test::runTask(userPreferencesPod().setPlayingTranslation(false));
        test::runTask(userPreferencesPod().setEnableSounds(c.soundsBefore));
        auto speaker = std::make_shared<RecordedVoice>();
        lessonCardVoicePod.overrideWith(speaker);
        OneOfFourFlashcardModel vm;
        show(vm);
        // show() has already put the card on top, and this sets the place the row asks for.
        vm.setTop(c.top);
        timers->advance(500);  // the first autoplay has run
        speaker->said.clear();
        test::runTask(c.change());
        // The changed switch starts a new wait of 500 ms, the same length as the first autoplay.
        // Nothing may be said at 499.
        timers->advance(499);
        EXPECT_TRUE(speaker->said.isEmpty());
        timers->advance(1);
        EXPECT_EQ(speaker->said, c.said);
    }
    // The opening's statistics worker reports on its own; it ends within the test.
    EXPECT_TRUE(test::waitUntil([] { return test::logText().contains("database stats:"); }, 20000));
}

// ---- match pairs ----

class MatchPairsFlashcardModelTest : public LessonExercisesFixture {
protected:
    // Terms 1..5 in id order in both columns; tiles 100 high, the left column at x 0, the right at x 200.
    void show(MatchPairsFlashcardModel& vm) {
        // The last pick leaves the order alone, so index i in either column is term i + 1.
        vm.setShuffle([](std::size_t n) { return n - 1; });
        std::vector<WordRef> terms;
        for (int i = 1; i <= 5; ++i) terms.push_back(test::lessonTerm(i, QStringLiteral("t%1").arg(i), QStringLiteral("p%1").arg(i)));
        vm.setCard(onTop(std::make_shared<MatchPairsCard>(terms)));
        for (int i = 1; i <= 5; ++i) {
            // The drop is judged against these rectangles, given as x, y, width and height. Term 2
            // in the origin column covers x 200 to 400 and y 100 to 200. The tests supply them
            // because no screen lays the tiles out.
            vm.setTileRect(QStringLiteral("translation"), i, 0, (i - 1) * 100, 200, 100);
            vm.setTileRect(QStringLiteral("origin"), i, 200, (i - 1) * 100, 200, 100);
        }
    }
    void tapPair(MatchPairsFlashcardModel& vm, int left, int right) {
        vm.tileTapped(QStringLiteral("translation"), left);
        vm.tileTapped(QStringLiteral("origin"), right);
    }
};

TEST_F(MatchPairsFlashcardModelTest, WrongTapPairingChargesBothTerms) {
    MatchPairsFlashcardModel vm;
    show(vm);
    tapPair(vm, 1, 2);
    EXPECT_EQ(effects->calls, (QStringList{QStringLiteral("negative"), QStringLiteral("errorHaptic")}));
    // Index 1 is term 2, the origin tile of the wrong pair.
    EXPECT_TRUE(vm.originTiles()[1].toMap()[QStringLiteral("mismatched")].toBool());
    // The mistake does not block the two terms: both can still be joined, and their charges stay
    // until the report.
    for (int i = 1; i <= 5; ++i) tapPair(vm, i, i);
    EXPECT_TRUE(vm.isFinishing());
    // The finished card reports 300 ms after the last pair, with one entry per term that was
    // charged. Terms 3 to 5 had no mistakes and do not appear.
    timers->advance(299);
    EXPECT_TRUE(engine->calls.isEmpty());
    timers->advance(1);
    EXPECT_EQ(engine->calls, QStringList{QStringLiteral("matchPairs {1:1, 2:1}")});
}

TEST_F(MatchPairsFlashcardModelTest, TapsInOneColumnMoveTheChoice) {
    MatchPairsFlashcardModel vm;
    show(vm);
    vm.tileTapped(QStringLiteral("origin"), 1);
    // A second tap in the same column replaces the choice and is not a wrong pairing, so the
    // mistakes are still empty after the pair has been joined.
    vm.tileTapped(QStringLiteral("origin"), 3);
    EXPECT_TRUE(vm.originTiles()[2].toMap()[QStringLiteral("candidate")].toBool());
    vm.tileTapped(QStringLiteral("translation"), 3);
    EXPECT_EQ(vm.matchedIds(), std::vector<std::int64_t>{3});
    EXPECT_TRUE(vm.mistakes().empty());
    // Both tiles of the pair joined last play the join effect, until the next pair joins.
    const auto justJoined = [](const QVariantList& tiles, int index) {
        return tiles[index].toMap()[QStringLiteral("justJoined")].toBool();
    };
    EXPECT_TRUE(justJoined(vm.originTiles(), 2) && justJoined(vm.translationTiles(), 2));
    // Joining term 1 takes the effect away from term 3, whose tiles are at index 2 in both
    // columns.
    tapPair(vm, 1, 1);
    EXPECT_FALSE(justJoined(vm.originTiles(), 2) || justJoined(vm.translationTiles(), 2));
    EXPECT_TRUE(justJoined(vm.originTiles(), 0) && justJoined(vm.translationTiles(), 0));
}

TEST_F(MatchPairsFlashcardModelTest, DropsAreJudgedAtTheReleasePoint) {
    struct Case {
        QPointF release;
        std::map<std::int64_t, int> mistakes;
        std::vector<std::int64_t> matched;
        QStringList effects;
    };
    // Translation 1 is dragged in each row. (250, 50) lies in the origin tile of term 1, its
    // partner. (400, 50) is on that tile's right edge, which no longer belongs to it, so it counts
    // as a miss like empty space and charges term 1 alone. (300, 150) lies in the tile of term 2,
    // and both terms are charged.
    const Case cases[] = {
        {{250, 50}, {}, {1}, {QStringLiteral("matched")}},                               // over the partner
        {{400, 50}, {{1, 1}}, {}, {QStringLiteral("negative")}},                         // right edge is outside
        {{50, 600}, {{1, 1}}, {}, {QStringLiteral("negative")}},                         // empty space: no haptic
        {{300, 150}, {{1, 1}, {2, 1}}, {}, {QStringLiteral("negative"), QStringLiteral("errorHaptic")}},
    };
    for (const Case& c : cases) {
        effects->calls.clear();
        MatchPairsFlashcardModel vm;
        show(vm);
        vm.dragStarted(QStringLiteral("translation"), 1);
        EXPECT_EQ(vm.draggingSide(), QStringLiteral("translation"));
        vm.dragReleased(c.release.x(), c.release.y());
        EXPECT_EQ(vm.mistakes(), c.mistakes) << c.release.x();
        EXPECT_EQ(vm.matchedIds(), c.matched) << c.release.x();
        EXPECT_EQ(effects->calls, c.effects) << c.release.x();
        // The drag has ended whatever the drop led to, so no side may be left marked as dragging.
        EXPECT_EQ(vm.draggingSide(), QString());
    }
}

// Every term tile speaks its term, a tile tapped again and the partner reached by a drop
// included; translation tiles stay silent while the lesson plays no translations (off here;
// CourseLessonCardVoiceTest plays one).
TEST_F(MatchPairsFlashcardModelTest, TilesSpeakTheirTermsTextBySide) {
    using Vm = MatchPairsFlashcardModel;
    struct Case {
        const char* name;
        std::function<void(Vm&)> act;
        QStringList said;
    };
    // A tap on a chosen tile still speaks, hence two entries in the first row. In the last row the
    // dragged translation is silent, and the one entry comes from the origin tile it was dropped
    // on.
    const Case cases[] = {
        {"a term tile tapped twice",
         [](Vm& vm) {
             vm.tileTapped(QStringLiteral("origin"), 2);
             vm.tileTapped(QStringLiteral("origin"), 2);
         },
         {"2 TtsTarget.origin", "2 TtsTarget.origin"}},
        {"a pair tapped", [this](Vm& vm) { tapPair(vm, 3, 3); }, {"3 TtsTarget.origin"}},
        {"a drop on the partner",
         [](Vm& vm) {
             vm.dragStarted(QStringLiteral("translation"), 1);
             vm.dragReleased(250, 50);
         },
         {"1 TtsTarget.origin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(userPreferencesPod().state().flashcardLearningPreferences.playTranslation);
        auto voice = std::make_shared<RecordedVoice>();
        lessonCardVoicePod.overrideWith(voice);
        Vm vm;
        show(vm);
        c.act(vm);
        EXPECT_EQ(voice->said, c.said);
    }
}

// A failing voice or effect is logged; taps and drops are judged as ever.
TEST_F(MatchPairsFlashcardModelTest, AFailingVoiceOrEffectIsLoggedNotThrown) {
    using Vm = MatchPairsFlashcardModel;
    struct Case {
        const char* name;
        ExerciseFailure failure;
        std::function<void(Vm&)> act;
        std::function<bool(Vm&)> judged;
    };
    // Index 0 is term 1. The tile must be chosen although its voice failed.
    const auto candidate = [](Vm& vm) { return vm.originTiles()[0].toMap()[QStringLiteral("candidate")].toBool(); };
    // The judging lambdas refer to this map by reference, so it has to outlive the table.
    const std::map<std::int64_t, int> bothCharged{{1, 1}, {2, 1}};
    const Case cases[] = {
        {"tileTapped", ExerciseFailure::voice, [](Vm& vm) { vm.tileTapped(QStringLiteral("origin"), 1); }, candidate},
        {"tileTapped on a wrong pair", ExerciseFailure::effects, [this](Vm& vm) { tapPair(vm, 1, 2); },
         [&](Vm& vm) { return vm.mistakes() == bothCharged; }},
        {"dragStarted", ExerciseFailure::voice, [](Vm& vm) { vm.dragStarted(QStringLiteral("origin"), 1); },
         [](Vm& vm) { return vm.draggingSide() == QStringLiteral("origin"); }},
        {"dragReleased over the partner", ExerciseFailure::voice,
         [](Vm& vm) {
             vm.dragStarted(QStringLiteral("translation"), 1);
             vm.dragReleased(250, 50);
         },
         [](Vm& vm) { return vm.matchedIds() == std::vector<std::int64_t>{1}; }},
        {"dragReleased over another tile", ExerciseFailure::effects,
         [](Vm& vm) {
             vm.dragStarted(QStringLiteral("translation"), 1);
             vm.dragReleased(300, 150);
         },
         [&](Vm& vm) { return vm.mistakes() == bothCharged; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QStringLiteral("match.errors.") + QString::fromLatin1(c.name).replace(u' ', u'_');
        // Runs before the card is built and also removes the failure of the row before, so the
        // logged key can only come from the dependency this row names.
        failing(c.failure, key);
        Vm vm;
        show(vm);
        ASSERT_NO_THROW(c.act(vm));
        EXPECT_TRUE(c.judged(vm));
        EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
    }
}

// ---- celebrations ----

RepetitionAction answer(LearningSessionAnswerEvent event) {
    // The outcome is "remember" in each action made here. Only the event differs, and it separates
    // a plain swipe from a right exercise.
    RepetitionAction a;
    a.event = event;
    a.outcome = LearningSessionWordOutcome::remember;
    return a;
}

TEST(TreatsBurstCounterTest, BurstsEveryFifthAnswer) {
    // next() takes the number of answers and the treats earned so far, and gives the amount for a
    // badge or nothing. The first badge shows 7, the treats earned since the start. The sixth
    // answer shows nothing and does not move the base, so the tenth gives 12 - 7 = 5.
    TreatsBurstCounter counter;
    EXPECT_EQ(counter.next(4, 4), std::nullopt);
    EXPECT_EQ(counter.next(5, 7), 7);
    EXPECT_EQ(counter.next(6, 8), std::nullopt);
    // An undo after the tenth: the earnings go down, the bucket passed does not fire again.
    EXPECT_EQ(counter.next(10, 12), 5);
    // Going back to nine answers lowers the base from 12 to 11. The tenth answer does not fire
    // again, and the fifteenth therefore shows 17 - 11 = 6.
    EXPECT_EQ(counter.next(9, 11), std::nullopt);
    EXPECT_EQ(counter.next(10, 12), std::nullopt);
    EXPECT_EQ(counter.next(15, 17), 6);  // counted from the lowered earnings

    TreatsBurstCounter undone;
    // The same rule at the first badge: the undo sets the base to 4, the repeated fifth answer
    // stays silent, and the tenth shows 10 - 4 = 6.
    EXPECT_EQ(undone.next(5, 5), 5);
    EXPECT_EQ(undone.next(4, 4), std::nullopt);   // undo after the fifth
    EXPECT_EQ(undone.next(5, 5), std::nullopt);   // the fifth again: no second badge
    EXPECT_EQ(undone.next(10, 10), 6);            // the treats earned since the fourth
}

TEST(LessonTreatsSoFarTest, CountsAnswersAndRightExercisesUpToTheDailyLeft) {
    std::vector<RepetitionAction> actions(3, answer(LearningSessionAnswerEvent::swipeCorrect));
    actions.push_back(answer(LearningSessionAnswerEvent::typingCorrect));
    actions.push_back(answer(LearningSessionAnswerEvent::oneOfFourCorrect));
    // Five answers, two of them right exercises, earn 7 treats with the default amounts. The daily
    // remainder limits only the second number: with 3 left the pair is 5 and 3, and the count of
    // answers is untouched.
    EXPECT_EQ(lessonTreatsSoFar(actions, TreatsAmounts{}, 100), std::make_pair(std::int64_t{5}, std::int64_t{7}));
    EXPECT_EQ(lessonTreatsSoFar(actions, TreatsAmounts{}, 3), std::make_pair(std::int64_t{5}, std::int64_t{3}));
    EXPECT_EQ(lessonTreatsSoFar(actions, TreatsAmounts{}, 0).second, 0);
}

class TreatsLessonBurstsModelTest : public LessonExercisesFixture {};

TEST_F(TreatsLessonBurstsModelTest, OneBadgeWhenOnlyThreeAreLeftToday) {
    auto treats = std::make_shared<FixedTreats>();
    treats->left = 3;
    lessonTreatsSourcePod.overrideWith(treats);
    TreatsLessonBurstsModel bursts;
    // The fifteen answers pass the fifth, tenth and fifteenth, three possible badges. The earnings
    // stop at the 3 left today, so the first badge shows 3 and the later ones would have nothing
    // new to show.
    for (int i = 0; i < 15; ++i) {
        engine->actions.push_back(answer(LearningSessionAnswerEvent::typingCorrect));
        engine->notify();
    }
    ASSERT_EQ(bursts.bursts().size(), 1);
    EXPECT_EQ(bursts.bursts()[0].toMap()[QStringLiteral("amount")].toInt(), 3);
    EXPECT_EQ(effects->calls, (QStringList{QStringLiteral("treatLand"), QStringLiteral("lightHaptic")}));
    // A badge stays in the list until its end is reported with its own id, so the screen has to
    // call this or badges pile up.
    bursts.burstDone(bursts.bursts()[0].toMap()[QStringLiteral("id")].toInt());
    EXPECT_TRUE(bursts.bursts().isEmpty());
}

TEST(MilestoneOverlayMathTest, GeometrySubtitlesAndCurve) {
    EXPECT_DOUBLE_EQ(MilestoneOverlayMath::overlaySize(300), 390);
    EXPECT_DOUBLE_EQ(MilestoneOverlayMath::overlaySize(400), 456);
    EXPECT_DOUBLE_EQ(MilestoneOverlayMath::overlaySize(800), 620);
    EXPECT_DOUBLE_EQ(MilestoneOverlayMath::glowSize(400), 0.9 * 456);
    // The subtitle changes with each step of five up to 25, and higher counts such as 30 keep the
    // last one.
    const std::pair<int, QString> subtitles[] = {{5, ".0"}, {10, ".1"}, {15, ".2"}, {20, ".3"}, {25, ".4"}, {30, ".4"}};
    for (const auto& [count, suffix] : subtitles)
        EXPECT_TRUE(MilestoneOverlayMath::subtitleKey(count).endsWith(suffix)) << count;
    // A ring grows from 0.5 to 2.5 times its size, while its opacity rises from 0 to full at the
    // middle and falls back to 0. It is therefore invisible at both ends of the run.
    EXPECT_DOUBLE_EQ(MilestoneOverlayMath::scaleAt(0), 0.5);
    EXPECT_DOUBLE_EQ(MilestoneOverlayMath::opacityAt(0), 0);
    EXPECT_DOUBLE_EQ(MilestoneOverlayMath::opacityAt(0.5), 1);
    EXPECT_NEAR(MilestoneOverlayMath::scaleAt(1), 2.5, 1e-9);
    EXPECT_NEAR(MilestoneOverlayMath::opacityAt(1), 0, 1e-9);
}

TEST(LottieTintTest, RecoloursFillsAndStrokesKeepingAlpha) {
    // The shapes sit inside a group, so the search has to go down into nested items. The stroke
    // has one fixed colour and the fill has two keyframes, each with an alpha of its own.
    const QByteArray drawing = R"({"layers":[{"ty":4,"shapes":[{"ty":"gr","it":[
        {"ty":"st","c":{"a":0,"k":[1,1,1,0.5]},"w":{"a":0,"k":4}},
        {"ty":"fl","c":{"a":1,"k":[{"t":0,"s":[0,0,0,1]},{"t":10,"s":[1,0,0,0.25]}]},"o":{"a":0,"k":60}},
        {"ty":"el","c":{"a":0,"k":[0.2,0.2,0.2]}}]}]}]})";
    const Json out = Json::parse(LottieTint::tinted(drawing, QColor(0, 0, 255)).toStdString());
    const Json& items = out["layers"][0]["shapes"][0]["it"];
    // Blue (0, 0, 255) becomes 0, 0, 1 on the drawing's scale. The first three numbers are
    // replaced and the fourth, here 0.5, is kept.
    EXPECT_EQ(items[0]["c"]["k"], Json::parse("[0.0,0.0,1.0,0.5]"));
    EXPECT_EQ(items[1]["c"]["k"][0]["s"], Json::parse("[0.0,0.0,1.0,1]"));
    EXPECT_EQ(items[1]["c"]["k"][1]["s"], Json::parse("[0.0,0.0,1.0,0.25]"));
    // The fill's opacity has a "k" of its own, and this must not be taken for a colour.
    EXPECT_EQ(items[1]["o"]["k"], 60);
    // Only fills and strokes carry colours to replace.
    EXPECT_EQ(items[2]["c"]["k"], Json::parse("[0.2,0.2,0.2]"));
    // Text that does not parse as a drawing comes back unchanged and does not throw.
    EXPECT_EQ(LottieTint::tinted("not an animation", Qt::red), QByteArray("not an animation"));
}

TEST(LearningSessionMilestoneConfigTest, AStepOfZeroActsAsFive) {
    // The negative step covers the rest of the range that cannot be used: it gives five just as
    // zero does.
    for (int step : {0, -3})
        EXPECT_EQ(LearningSessionMilestoneConfig::fromJson(Json{{"enabled", true}, {"milestone_step", step}}).milestoneStep, 5);
}

// ---- the guide ----

class FirstLessonGuideModelTest : public LessonExercisesFixture {
protected:
    void SetUp() override {
        // The base has to run first, since onTop fills the engine it creates.
        LessonExercisesFixture::SetUp();
        settings = std::make_shared<GuideSettings>();
        firstLessonGuideSettingsPod.overrideWith(settings);
        // The guide hides over exercise cards, so a plain word card is put on top for the tests
        // that expect it to be visible.
        onTop(std::make_shared<OriginFirstCard>(test::lessonTerm(1, "cat", "kot")));
    }
    std::shared_ptr<GuideSettings> settings;
    FlashcardsStackState stackState;
};

TEST_F(FirstLessonGuideModelTest, StartsByTheSettings) {
    struct Case {
        bool enabled;
        bool onboarding;
        std::int64_t started;
        QString step;
    };
    // The guide starts in the first lesson, or in an onboarding lesson whatever the count, as the
    // third row shows with 4. The switch comes before both: in the last row it is off, and neither
    // reason helps.
    const Case cases[] = {{true, false, 1, "tap"}, {true, false, 2, "done"}, {true, true, 4, "tap"}, {false, true, 1, "done"}};
    for (const Case& c : cases) {
        settings->enabled = c.enabled;
        settings->onboarding = c.onboarding;
        settings->started = c.started;
        FirstLessonGuideModel guide;
        EXPECT_EQ(guide.stepName(), c.step) << c.started;
    }
}

TEST_F(FirstLessonGuideModelTest, FlipSwipeAndOneIdleReplay) {
    FirstLessonGuideModel guide;
    guide.setStackState(&stackState);
    EXPECT_TRUE(guide.isVisible());
    // Turning the card away from its front completes the tap step. Turning it back does not return
    // the guide to that step.
    stackState.setSide(false);
    EXPECT_EQ(guide.stepName(), QStringLiteral("swipe"));
    stackState.setSide(true);
    EXPECT_EQ(guide.stepName(), QStringLiteral("swipe"));
    guide.cardSwiped();
    EXPECT_EQ(guide.stepName(), QStringLiteral("done"));
    timers->advance(9999);
    EXPECT_EQ(guide.stepName(), QStringLiteral("done"));
    // Ten seconds without action bring the guide back to its first step. This happens once: after
    // the second swipe a full minute passes and the step stays at done.
    timers->advance(1);
    EXPECT_EQ(guide.stepName(), QStringLiteral("tap"));
    guide.cardSwiped();
    timers->advance(60000);
    EXPECT_EQ(guide.stepName(), QStringLiteral("done"));
}

TEST_F(FirstLessonGuideModelTest, HidesOverExercisesAndMilestones) {
    FirstLessonGuideModel guide;
    engine->milestone = LearningSessionMilestone{5};
    engine->notify();
    EXPECT_FALSE(guide.isVisible());
    // The milestone is taken away first, so that the second check can fail only because of the
    // typing card.
    engine->milestone.reset();
    onTop(std::make_shared<TypingModeCard>(test::lessonTerm(2, "dog", "pies")));
    engine->notify();
    EXPECT_FALSE(guide.isVisible());
    // Hiding does not move the guide on. It still stands at its first step and can go on from
    // there.
    EXPECT_EQ(guide.stepName(), QStringLiteral("tap"));
}

TEST_F(FirstLessonGuideModelTest, RemoteSwitchStopsIdleHelp) {
    settings->enabled = false;
    FirstLessonGuideModel guide;
    // A minute is six times the idle time after which an enabled guide would show again.
    timers->advance(60000);
    EXPECT_EQ(guide.stepName(), QStringLiteral("done"));
}

// Settings that cannot be read (the profile, remote configuration) leave the guide off and
// log the key; the screen still opens.
TEST_F(FirstLessonGuideModelTest, UnreadableSettingsLeaveTheGuideOff) {
    // An onboarding lesson would be reason enough to start the guide. A step of done in the loop
    // therefore comes from the reading that failed, even when that is only the number of started
    // lessons.
    settings->onboarding = true;
    for (const auto part : {GuideSettings::Part::enabled, GuideSettings::Part::onboarding, GuideSettings::Part::started}) {
        settings->failing = part;
        // The optional lets the guide be built inside the no-throw check and still be used after
        // it. Declared in the loop, it is gone before the next part is made to fail.
        std::optional<FirstLessonGuideModel> guide;
        ASSERT_NO_THROW(guide.emplace()) << int(part);
        EXPECT_EQ(guide->stepName(), QStringLiteral("done")) << int(part);
        // A guide that could not read its settings must not come back through the idle help
        // either.
        timers->advance(60000);
        EXPECT_EQ(guide->stepName(), QStringLiteral("done")) << int(part);
    }
    EXPECT_TRUE(test::logText().contains(u'[' + kUnreadableKey + u']'));
}

TEST_F(TreatsLessonBurstsModelTest, UnreadableTreatsShowNoBadge) {
    auto treats = std::make_shared<FixedTreats>();
    treats->failing = true;
    lessonTreatsSourcePod.overrideWith(treats);
    std::optional<TreatsLessonBurstsModel> bursts;
    ASSERT_NO_THROW(bursts.emplace());
    // The treats may be read when the model is built or when the engine reports an answer. The
    // test goes through both moments and expects neither to throw.
    engine->actions.push_back(answer(LearningSessionAnswerEvent::typingCorrect));
    ASSERT_NO_THROW(engine->notify());
    EXPECT_TRUE(bursts->bursts().isEmpty());
    EXPECT_TRUE(test::logText().contains(u'[' + kUnreadableKey + u']'));
}

// ---- the onboarding guide ----

class OnboardingGuideModelTest : public LessonExercisesFixture {
protected:
    void SetUp() override {
        LessonExercisesFixture::SetUp();
        // The test and the guide share this object. The test reports flips and swipes to it, and
        // the guide reads its step from it.
        steps = std::make_shared<OnboardingGuideSteps>();
        onboardingGuidePod.overrideWith(steps);
    }
    std::shared_ptr<OnboardingGuideSteps> steps;
    FlashcardsStackState stackState;
};

TEST_F(OnboardingGuideModelTest, FlipTurnsIntoSwipeASecondLaterAndASwipeEndsIt) {
    OnboardingGuideModel guide;
    guide.setStackState(&stackState);
    EXPECT_EQ(guide.stepName(), QStringLiteral("flip"));
    EXPECT_EQ(guide.hintKey(), QStringLiteral("onboarding.guide.flip"));
    EXPECT_TRUE(guide.handVisible());
    // A swipe during the flip step changes nothing; a second flip does not push the delay back.
    steps->afterSwipe();
    steps->afterFlip();
    // The delay runs from the first flip: 600 + 399 ms is one short of the 1000, and the second
    // flip at 600 has not started it anew.
    timers->advance(600);
    steps->afterFlip();
    timers->advance(399);
    EXPECT_EQ(guide.stepName(), QStringLiteral("flip"));
    timers->advance(1);
    EXPECT_EQ(guide.stepName(), QStringLiteral("swipe"));
    // The 5 is the number of words to go that is put into the swipe hint.
    EXPECT_EQ(guide.hintArgs(), QStringList{QStringLiteral("5")});
    // The hand hides while the user drags, the hint stays.
    stackState.dragStarted();
    EXPECT_FALSE(guide.handVisible());
    EXPECT_TRUE(guide.shown());
    stackState.dragEnded();
    EXPECT_TRUE(guide.handVisible());
    // The same call that was ignored during the flip step now ends the guide and marks it as read.
    steps->afterSwipe();
    EXPECT_EQ(guide.stepName(), QStringLiteral("none"));
    EXPECT_FALSE(guide.shown());
    EXPECT_TRUE(steps->guideStepRead());
    // Once read, later flips start nothing.
    steps->afterFlip();
    // Five seconds is well past the one-second delay, so a flip that had started the guide again
    // would show by now.
    timers->advance(5000);
    EXPECT_FALSE(guide.shown());
}

}  // namespace
}  // namespace tavirol
