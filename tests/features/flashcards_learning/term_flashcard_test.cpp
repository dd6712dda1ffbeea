// The term card's rules: which details each face shows, the other translations line, and
// when a side speaks by itself; the card's speech with a voice that fails.
#include "features/flashcards_learning_card/term_card_speech.h"
#include "features/flashcards_learning_card/term_flashcard.h"
#include "support/failing_term_speaker.h"
#include "support/fake_lesson_engine.h"
#include "support/log_text.h"
#include "support/temp_dir_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using D = LessonCardDetail;
using F = TermFlashcardFace;
namespace R = TermFlashcardRules;

// Checks the card's decisions as plain functions, without a screen, and then its speech with a
// voice that fails. The rules take preferences, a card type or a face and return an answer, so
// those tests are tables of inputs and results that share no state. The speech test instead
// replaces the engine and the speaker behind their pods and reads the outcome from the log. For
// the details, a preference is not enough: a face must also allow the detail, which is why some
// that are switched on are still expected to be absent.
TEST(TermFlashcardRulesTest, ShowsDetailForTheFiveFaces) {
    FlashcardLearningPreferences prefs;  // part of speech, transcription and example on
    prefs.toggledFrontDetails = {D::soundsLike, D::memoryBar};
    prefs.toggledBackDetails = {D::definition, D::exampleTranslation};
    struct Case { F face; D detail; bool shows; };
    const Case cases[] = {
        {F::wordFront, D::picture, false},          // the word front never shows a picture
        {F::wordFront, D::partOfSpeech, true},
        {F::wordFront, D::example, false},          // fronts show only their five details
        {F::translationFront, D::picture, true},
        {F::translationFront, D::pronunciation, false},
        {F::translationFront, D::soundsLike, false},
        {F::soundFront, D::memoryBar, true},
        {F::soundFront, D::partOfSpeech, false},
        {F::back, D::definition, true},             // toggled on against its base
        {F::back, D::example, true},
        {F::back, D::collocations, false},
        {F::addedWord, D::example, true},
        {F::addedWord, D::definition, false},       // never on the added-word face
        {F::addedWord, D::memoryBar, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::showsDetail(prefs, c.face, c.detail), c.shows)
            << R::faceName(c.face).toStdString() << " " << UserPreferenceEnums::name(c.detail).toStdString();
}

// Entries are trimmed before they are compared. In the first row " House " and "HOUSE" both equal
// the line "house ", the blank is dropped, and "residence" is cut as the fourth left. With an
// empty line, only blanks go.
TEST(TermFlashcardRulesTest, OtherTranslationsDropTheLineIgnoringCaseAndKeepThree) {
    struct Case { QStringList all; QString line; QStringList kept; };
    const Case cases[] = {
        {{" House ", "home", "HOUSE", "", "dwelling", "abode", "residence"}, "house ", {"home", "dwelling", "abode"}},
        {{"house"}, "House", {}},
        {{" a ", "  ", "b"}, "", {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(R::otherTranslations(c.all, c.line), c.kept) << c.line.toStdString();
}

TEST(TermFlashcardRulesTest, TranslationFirstFrontSpeaksOnlyWithPlayTranslation) {
    struct Case { TermFlashcardType type; bool front, playTranslation, sounds, speaks; };
    // The two flags disagree in most rows to show which one decides. On the front of a translation
    // first card it is the play translation flag, even with sounds off; on its back and for the
    // other types it is the sounds flag.
    const Case cases[] = {
        {TermFlashcardType::translationFirst, true, false, true, false},
        {TermFlashcardType::translationFirst, true, true, false, true},
        {TermFlashcardType::translationFirst, false, false, true, true},
        {TermFlashcardType::termFirst, true, true, false, false},
        {TermFlashcardType::soundOnly, true, false, true, true},
    };
    for (const auto& c : cases) EXPECT_EQ(R::speaksSide(c.type, c.front, c.playTranslation, c.sounds), c.speaks);
}

// A match pairs exercise has no term card type of its own and maps to the empty type, and that
// type gets the back even when the front is asked for.
TEST(TermFlashcardRulesTest, CardTypesMapToFaces) {
    EXPECT_EQ(R::typeOf(RepetitionWordCardType::originFirst), TermFlashcardType::termFirst);
    EXPECT_EQ(R::typeOf(RepetitionWordCardType::matchPairs), TermFlashcardType::empty);
    EXPECT_EQ(R::faceFor(true, TermFlashcardType::soundOnly), F::soundFront);
    EXPECT_EQ(R::faceFor(false, TermFlashcardType::translationFirst), F::back);
    EXPECT_EQ(R::faceFor(true, TermFlashcardType::empty), F::back);
}

class TermCardSpeechTest : public test::TempDirTest {};

// A voice that fails is logged; the card stays silent and the call returns.
TEST_F(TermCardSpeechTest, AFailingVoiceIsLoggedNotThrown) {
    auto engine = std::make_shared<test::FakeLessonEngine>();
    // Neither speech call below is given a term, so there has to be a card in the lesson for them
    // to speak.
    engine->stack.push_back(std::make_shared<OriginFirstCard>(test::lessonTerm(1, QStringLiteral("cat"), QStringLiteral("kot"))));
    lessonEnginePod.overrideWith(engine);
    struct Case {
        const char* name;
        std::function<void(TermCardSpeech&)> call;
    };
    const Case cases[] = {
        {"speakSide", [](TermCardSpeech& speech) { speech.speakSide(QStringLiteral("termFirst"), true); }},
        {"speakTap", [](TermCardSpeech& speech) { speech.speakTap(QStringLiteral("origin")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case fails with a key of its own. The log is not cleared between cases, so with a
        // shared key the first case's line would satisfy the second.
        const QString key = QStringLiteral("speech.errors.") + QString::fromLatin1(c.name);
        termSpeakerPod.overrideWith(std::make_shared<test::FailingTermSpeaker>(key));
        TermCardSpeech speech;
        ASSERT_NO_THROW(c.call(speech));
        // Finding the speaker's key shows that the call really reached the voice and that its
        // error was logged, not that the call merely did nothing.
        EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
    }
}

}  // namespace
}  // namespace tavirol
