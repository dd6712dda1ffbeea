// Styled text on screen: the example sentence's term bold and its other words pressable,
// a long press speaking the word, looking it up, opening the term sheet and putting the
// added term on "Highlighted words"; the story text's words reported without marks.
#include "platform/haptics.h"
#include "shared/components/styled_text_views.h"
#include "shared/components/term_actions.h"
#include "support/fake_haptics.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Drives the sentence and story models with fakes behind the pods and then reads what the fakes
// recorded. A model turns its text into markup whose links carry ids such as "w:1", and a long
// press on an id is resolved back to a word. The sentence model then speaks it, looks it up and
// opens the sheet, while the story model reports it through a signal. The last test draws the same
// kinds of text through QML and saves a picture.
struct FakeCourse final : CurrentSpeakingCourse {
    std::optional<SpeakingCourse> current() const override { return SpeakingCourse{"en_es", "es"}; }
};
struct FakeAudio final : LearningAudio {
    QStringList spoken;
    void textToSpeechCached(const QString& text, const SpeakingCourse& course) override {
        // Text and language are joined so that one comparison checks both: "perro@es" shows that
        // the word was spoken in the learning language of the current course.
        spoken << text + QLatin1Char('@') + course.learningLanguage;
    }
};
struct FakeLookup final : DictionaryLookup {
    std::optional<QString> findTermByText(const QString& text, const QString&) const override {
        // One known word is enough to tell a hit from a miss: "perro" gives the id "dog", any
        // other text gives no id.
        return text == QStringLiteral("perro") ? std::optional<QString>("dog") : std::nullopt;
    }
};
struct FakeSheet final : TermViewSheet {
    std::vector<OpenTermViewSheetParams> opened;
    int closed = 0;
    // The parameters are kept whole, callbacks included, so a test can play the sheet's part and
    // call onSuccessAddition itself.
    void openTermViewSheet(OpenTermViewSheetParams params) override { opened.push_back(std::move(params)); }
    void closeTermViewSheet() override { ++closed; }
};
struct FakeAdder final : WordListAdder {
    QStringList calls;
    // The co_return makes this a coroutine although it awaits nothing. QCoro tasks start at once,
    // so the call is recorded before the caller gets the task back.
    QCoro::Task<void> addTermsToWordListByName(std::vector<WordIsar> terms, QString name, WordListSource source) override {
        calls << QStringLiteral("%1 term(s) to %2 as %3").arg(terms.size()).arg(name).arg(WordListSources::name(source));
        co_return;
    }
};

// Puts a fake behind each pod the tests rely on. Those that record are kept as members, to be read
// after the model has acted; the course and the lookup just answer and are created in place.
class TextHighlightModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        currentSpeakingCoursePod.overrideWith(std::make_shared<FakeCourse>());
        learningAudioPod.overrideWith(audio);
        dictionaryLookupPod.overrideWith(std::make_shared<FakeLookup>());
        termViewSheetPod.overrideWith(sheet);
        wordListAdderPod.overrideWith(adder);
        hapticsPod.overrideWith(haptics);
    }
    // googletest builds a new fixture for each test and these initialisers run before SetUp, so
    // the fakes exist when they are handed to the pods and start with empty records.
    std::shared_ptr<FakeAudio> audio = std::make_shared<FakeAudio>();
    std::shared_ptr<FakeSheet> sheet = std::make_shared<FakeSheet>();
    std::shared_ptr<FakeAdder> adder = std::make_shared<FakeAdder>();
    std::shared_ptr<test::FakeHaptics> haptics = std::make_shared<test::FakeHaptics>();
};

TEST_F(TextHighlightModelTest, TermIsBoldAndOtherWordsAreLinks) {
    TextHighlightModel model;
    model.setTerm(QStringLiteral("perro"));
    model.setSentence(QStringLiteral("Mi perro come pan."));
    const QString markup = model.markup();
    EXPECT_TRUE(markup.contains(QStringLiteral("<b>perro</b>"))) << markup.toStdString();
    // Links are numbered in sentence order and the term takes no number, so "come" is w:1 although
    // it is the third word.
    EXPECT_EQ(model.wordOf(QStringLiteral("w:0")), QStringLiteral("Mi"));
    EXPECT_EQ(model.wordOf(QStringLiteral("w:1")), QStringLiteral("come"));
    EXPECT_EQ(model.wordOf(QStringLiteral("w:2")), QStringLiteral("pan"));
    // An id past the last link gives an empty string.
    EXPECT_EQ(model.wordOf(QStringLiteral("w:3")), QString());
    EXPECT_EQ(markup.count(QStringLiteral("<a ")), 3);
    // the view draws the underline itself, at the words' places in the sentence
    EXPECT_EQ(markup.count(QStringLiteral("text-decoration:none")), 3);
    QList<QPair<int, int>> ranges;
    for (const auto& r : model.underlinedRanges()) {
        const auto m = r.toMap();
        ranges << qMakePair(m.value(QStringLiteral("start")).toInt(), m.value(QStringLiteral("end")).toInt());
    }
    // Ends are exclusive: "Mi" is 0 to 2, "come" 9 to 13 and "pan" 14 to 17. The hole from 3 to 8
    // is the bold term, which gets no underline.
    EXPECT_EQ(ranges, (QList<QPair<int, int>>{{0, 2}, {9, 13}, {14, 17}}));
}

TEST_F(TextHighlightModelTest, LongPressSpeaksLooksUpOpensTheSheetAndAddsToHighlightedWords) {
    TextHighlightModel model;
    model.setTerm(QStringLiteral("come"));
    model.setSentence(QStringLiteral("El perro come."));
    model.longPress(QStringLiteral("w:1"));  // "perro"
    EXPECT_EQ(haptics->calls, QStringList{"selection"});
    EXPECT_EQ(audio->spoken, QStringList{"perro@es"});
    // The haptic and the speech are checked straight after the press, but the sheet may open
    // later, once the lookup has answered. The assertion also keeps opened[0] from being read
    // while the list is empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->opened.empty(); }, 5000));
    EXPECT_EQ(sheet->opened[0].text, QStringLiteral("perro"));
    EXPECT_EQ(sheet->opened[0].dictionaryWordId, std::optional<QString>("dog"));
    EXPECT_EQ(sheet->opened[0].context.data(), &model);
    // Stands for a successful addition in the sheet: the callback has to add the one term to the
    // list and close the sheet before it returns, as nothing waits here.
    sheet->opened[0].onSuccessAddition(WordIsar{});
    EXPECT_EQ(adder->calls, QStringList{"1 term(s) to Highlighted words as createdByApp"});
    EXPECT_EQ(sheet->closed, 1);
}

TEST_F(TextHighlightModelTest, StoryWordsAreReportedWithoutMarks) {
    StoryTextModel model;
    model.setText(QStringLiteral("¿Dónde está **el gato**, amigo?"));
    QSignalSpy pressed(&model, &StoryTextModel::wordPressed);
    const QString markup = model.markup();
    // "¿Dónde" "está" | "el" "gato" highlighted | "," plain | "amigo?"
    EXPECT_EQ(markup.count(QStringLiteral("<a ")), 5) << markup.toStdString();
    // The later word is pressed first, so the signals must follow the presses and not the text.
    // The comma has no id, which makes "gato" w:3 and "amigo?" w:4.
    model.longPress(QStringLiteral("w:4"));
    model.longPress(QStringLiteral("w:3"));
    ASSERT_EQ(pressed.count(), 2);
    EXPECT_EQ(pressed[0][0].toString(), QStringLiteral("amigo"));
    // The second argument tells whether the word was highlighted: false for "amigo", true for
    // "gato".
    EXPECT_FALSE(pressed[0][1].toBool());
    EXPECT_EQ(pressed[1][0].toString(), QStringLiteral("gato"));
    EXPECT_TRUE(pressed[1][1].toBool());
    EXPECT_EQ(haptics->calls, (QStringList{"light", "light"}));
}

// Reuses the fixture so that the QML items meet the same fakes as the models above.
class StyledTextsScreenTest : public TextHighlightModelTest {};

TEST_F(StyledTextsScreenTest, SentencesStoriesAndMarkup) {
    test::ScreenHarness h(QSize(390, 420));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 420
    color: Theme.pageBackground
    Column {
        x: 16; y: 16; spacing: 20; width: 358
        TextHighlightWidget { objectName: "example"; width: 358; term: "run"; example: "She was running to catch the early train." }
        StyledStoryText { objectName: "story"; width: 358; source: "Every morning **the dog** waits by the door. ## It hopes for a **walk**, always."; currentSegment: "Every morning **the dog** waits by the door." }
        StatsRichText { width: 358; source: "A **bold** part, an _italic_ part and a [[marked]] part." }
    }
})")) << h.lastErrors().toStdString();
    // The term is "run", yet the whole word that contains it has to be bold.
    EXPECT_TRUE(h.text(QStringLiteral("example")).contains(QStringLiteral("<b>running</b>")));
    // Lets animations end first, so the picture does not depend on the moment it is taken.
    h.waitForAnimations();
    h.savePng(QStringLiteral("styled_texts"));
}

}  // namespace
}  // namespace tavirol
