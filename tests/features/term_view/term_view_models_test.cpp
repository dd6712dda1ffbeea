/*
 * Drives the view models of the term sheets without any QML, with lookups, translations and speech
 * replaced by doubles the tests control. A sheet is started first and then receives scripted
 * lookup updates, from which its heading, alternatives and refusal text follow. The translation
 * section and the related-word chips are checked for when they ask for a translation and when they
 * reuse one they have. The deck button runs against a real term store fixture, so its states
 * follow an actual save.
 */
#include "../../shared/term_store_test_base.h"
#include "features/term_view/term_sheets.h"
#include "shared/components/toast_service.h"
#include "support/fake_text_to_speech.h"
#include "support/run_task.h"
#include "support/signed_in_user.h"

#include <QCoro/QCoroSignal>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// A lookup stream the test pushes updates into.
class ScriptedLookups final : public TermLookupStreams {
public:
    // Both members are mutable because watch() is const. The stream is replaced by a later watch,
    // so it belongs to the sheet started last.
    mutable std::shared_ptr<TermLookupStream> stream;
    mutable int watches = 0;
    std::shared_ptr<TermLookupStream> watch(const TermLookupRequest& request, Forward) const override {
        ++watches;
        stream = std::make_shared<TermLookupStream>(request);
        return stream;
    }
};

// Builds an unsaved dictionary record. The result id is always 1, so records differ by their sense
// id, which also ends up in the card keys.
TermInformation record(const QString& text, const QString& translation, std::int64_t sense,
                       TermLexicalCategory category = TermLexicalCategory::noun) {
    TermInformation i;
    i.text = text;
    i.language = "en";
    i.translation = translation;
    i.translationLanguage = "es";
    i.lexicalCategory = category;
    i.dictionaryResultId = 1;
    i.dictionarySenseId = sense;
    return i;
}

// Replaces the lookup provider before a sheet exists; the sheet's start() then reaches the
// scripted stream.
class TermViewSheetModelTest : public ::testing::Test {
protected:
    void SetUp() override { getOrGenerateTermInformationProvider.overrideWith(lookups); }
    // Needs a started sheet: until watch() has run, the stream pointer is null.
    void push(AsynchorousActionStatus status, std::optional<DictionaryTermInformationBundle> bundle = std::nullopt,
              std::optional<DictionaryValidationError> error = std::nullopt) {
        lookups->stream->push(TermLookupUpdate{bundle, status, error});
    }
    std::shared_ptr<ScriptedLookups> lookups = std::make_shared<ScriptedLookups>();
};

TEST_F(TermViewSheetModelTest, ALookupShowsPlaceholdersThenTheMainRecordWithItsAlternatives) {
    TermViewSheetModel sheet;
    sheet.setText("bank");
    sheet.start();
    ASSERT_EQ(lookups->watches, 1);
    EXPECT_EQ(lookups->stream->request().text, "bank");
    push(AsynchorousActionStatus::fetching);
    // While fetching, the grid already exists and shows placeholders, although there is no main
    // record yet.
    EXPECT_TRUE(sheet.grid()->isLoading());
    EXPECT_FALSE(sheet.hasMain());

    push(AsynchorousActionStatus::completed,
         DictionaryTermInformationBundle{record("bank", "banco", 10), {record("bank", "orilla", 11), record("bank", "fila", 12)}});
    EXPECT_TRUE(sheet.hasMain());
    EXPECT_FALSE(sheet.grid()->isLoading());
    // The heading capitalises the first letter; the record itself says "bank".
    EXPECT_EQ(sheet.grid()->titleText(), "Bank");
    EXPECT_TRUE(sheet.showAlternativesBlock());
    // Stops here on a wrong count, because the next lines index into the list.
    ASSERT_EQ(sheet.alternatives().size(), 2);
    auto* first = qobject_cast<TermAlternativeCard*>(sheet.alternatives()[0].value<QObject*>());
    // The key is put together from result id and sense id: 1 and 11 give "sense-1-11".
    EXPECT_EQ(first->key(), "sense-1-11");
    EXPECT_EQ(first->button()->stateName(), "notInDeckTertiary");
    // A tap opens a card; there is no way back to none.
    EXPECT_EQ(sheet.selectedKey(), "");
    sheet.selectCard("sense-1-12");
    // An empty key, such as a tap that closes a card might send, is ignored and the last card
    // stays selected.
    sheet.selectCard("");
    EXPECT_EQ(sheet.selectedKey(), "sense-1-12");
}

TEST_F(TermViewSheetModelTest, AnUnknownCategoryOrNoAlternativesShowNoBlockAndARefusalShowsWhy) {
    TermViewSheetModel sheet;
    sheet.setText("blah");
    sheet.start();
    // The bundle does hold an alternative; the unknown category of the main record alone hides the
    // block.
    push(AsynchorousActionStatus::completed,
         DictionaryTermInformationBundle{record("blah", "bla", 3, TermLexicalCategory::unknown), {record("blah", "x", 4)}});
    EXPECT_TRUE(sheet.hasMain());
    EXPECT_FALSE(sheet.showAlternativesBlock());

    // A second sheet makes a second watch, so push() now feeds this one and no longer the first.
    TermViewSheetModel refused;
    refused.setText("qqq");
    refused.start();
    push(AsynchorousActionStatus::validationError, std::nullopt,
         DictionaryValidationError{"word_not_found", "not found", std::nullopt, std::nullopt});
    EXPECT_FALSE(refused.validationTitle().isEmpty());
    EXPECT_FALSE(refused.hasMain());
    EXPECT_EQ(refused.grid()->titleText(), "Qqq");  // the plain view of the text
    EXPECT_FALSE(refused.grid()->isLoading());
}

// A translator whose answers wait for the test.
class GatedTranslator final : public TermContentTranslator {
public:
    // The name of this object serves as the gate: a waiting translate() is resumed by its change
    // signal.
    QObject gate;
    int asked = 0, saved = 0;
    std::optional<QString> answer = QStringLiteral("traducción");
    QCoro::Task<std::optional<QString>> translate(std::shared_ptr<TermInformation>, TermContentKind) override {
        ++asked;
        // The awaitable is bound to the gate's signal, so the coroutine stays suspended until
        // release() and the test decides when an answer arrives.
        auto released = qCoro(&gate, &QObject::objectNameChanged);
        co_await released;
        const std::optional<QString> copy = answer;  // co_return of a member would move it away
        co_return copy;
    }
    QCoro::Task<void> save(TermInformation) override {
        ++saved;
        co_return;
    }
    // Qt emits the signal only when the name really changes, so a letter is appended on each
    // release.
    void release() { gate.setObjectName(gate.objectName() + "x"); }
};

TEST(TermTranslationSectionModelTest, StoredTranslationsShowAtOnceAndLateAnswersChangeNothing) {
    auto translator = std::make_shared<GatedTranslator>();
    termContentTranslatorPod.overrideWith(translator);
    TermInformation i = record("bank", "banco", 1);
    // With a translation already in the record, the toggle has nothing to fetch; the asked count
    // of 0 below proves it.
    i.definitionTranslation = "institución";
    TermTranslationSectionModel section;
    section.setContent(i, TermContentKind::definition, "an institution");
    section.toggle();
    EXPECT_TRUE(section.shown());
    EXPECT_EQ(section.translation(), "institución");
    EXPECT_EQ(translator->asked, 0);

    // An example fetch that returns after the section moved to another text is dropped.
    section.setContent(i, TermContentKind::example, "the bank is closed");
    section.toggle();
    EXPECT_TRUE(section.fetching());
    // New content arrives while the first request is still waiting. The section must forget that
    // request, or its answer would appear under the wrong example.
    section.setContent(i, TermContentKind::example, "another example");
    translator->release();
    // Lets the resumed coroutine run to its end, so that a late answer would have had its chance
    // to show.
    QCoreApplication::processEvents();
    EXPECT_FALSE(section.fetching());
    EXPECT_TRUE(section.translation().isEmpty());
    EXPECT_TRUE(section.error().isEmpty());

    // An unsaved record is translated but not stored; no answer is an error message.
    section.toggle();
    translator->release();
    QCoreApplication::processEvents();
    EXPECT_EQ(section.translation(), "traducción");
    // The record carries no id of a stored row, so there is nothing to save the answer to.
    EXPECT_EQ(translator->saved, 0);
    TermTranslationSectionModel other;
    // From here the translator returns no value, which the section has to report as an error and
    // not show as an empty translation.
    translator->answer.reset();
    other.setContent(i, TermContentKind::example, "x");
    other.toggle();
    translator->release();
    QCoreApplication::processEvents();
    EXPECT_EQ(other.error(), "Failed to translate example");
}

TEST(TermRelatedChipModelTest, TwoChipsShareOneLookupAndAFailureRetriesOnTheNextTap) {
    auto tts = std::make_shared<FakeTextToSpeech>();
    textToSpeechPod.overrideWith(tts);
    int asked = 0;
    bool fail = true;
    // Counts the real requests and fails while the flag is set. The lambda holds references to
    // locals, so it must not be called after the test body.
    termRelatedTranslationProvider.overrideWith([&](RelatedTranslationKey key) -> QCoro::Task<QString> {
        ++asked;
        if (fail) throw AppError(QStringLiteral("No translation for \"") + key.text + "\"");
        co_return QStringLiteral("orilla");
    });
    TermRelatedChipModel a, b;
    // Both chips get the same text and languages, hence the same lookup key, and can share one
    // answer.
    for (auto* chip : {&a, &b}) {
        chip->setText("shore");
        chip->setLocale("en-US");
        chip->setSourceLanguageCode("en-US");
        chip->setTranslationLanguageCode("es-ES");
    }
    a.tap();
    QCoreApplication::processEvents();
    EXPECT_TRUE(a.failed());
    fail = false;
    a.tap();  // discards the failure and asks again
    QCoreApplication::processEvents();
    // One failed request and one that succeeded.
    EXPECT_EQ(asked, 2);
    b.tap();
    QCoreApplication::processEvents();
    // The count stays at 2: the second chip reads the answer already fetched for the same key.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(a.translation(), "Orilla");
    EXPECT_EQ(b.translation(), "Orilla");
    EXPECT_EQ(tts->plays.size(), 3);  // every tap speaks

    // Without a translation language a tap only speaks.
    TermRelatedChipModel c;
    c.setText("shore");
    c.setLocale("en-US");
    c.setSourceLanguageCode("en-US");
    c.tap();
    // With no target language there is no lookup to make, yet the word is still spoken, as the
    // play count below shows.
    EXPECT_FALSE(c.requested());
    EXPECT_EQ(tts->plays.size(), 4);
}

// Signs in through the store fixture, creates a course and loads its deck; without a loaded deck
// the button could not tell whether an entry is in it.
class TermInDeckStateButtonModelTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        textToSpeechPod.overrideWith(tts);
        spanish = storeCourse("en-US_es-ES", "u1");
        // The load runs to completion here, so tests start with a settled, empty deck.
        runTask(wordsServicePod().loadDeckForCourse(spanish));
    }
    std::shared_ptr<FakeTextToSpeech> tts = std::make_shared<FakeTextToSpeech>();
    LearningCourse spanish;
};

TEST_F(TermInDeckStateButtonModelTest, AnAddTurnsTheButtonIntoTheMenuOrTheCheckAndCallsBackOnce) {
    TermInDeckStateButtonModel button;
    int calls = 0;
    QString added;
    // The callback receives the stored word, not the entry, and is expected once however often the
    // button is tapped.
    button.setOnAdded([&](const WordIsar& w) {
        ++calls;
        added = WordIsarX::displayText(w);
    });
    button.setEntry(record("cat", "gato", 501));
    EXPECT_EQ(button.stateName(), "notInDeckPrimary");
    // The store may finish the save before the tap returns, so the second tap comes from the
    // moment the button reports that it is adding.
    QStringList states;
    bool tappedWhileAdding = false;
    QObject::connect(&button, &TermInDeckStateButtonModel::changed, [&] {
        states << button.stateName();
        // The signal fires on other changes too, and the tap below may fire it again. The flag
        // keeps the handler from calling itself without end.
        if (!button.adding() || tappedWhileAdding) return;
        tappedWhileAdding = true;
        EXPECT_FALSE(button.tappable());
        runTask(button.tapAsync());  // a second tap while saving does nothing
    });
    runTask(button.tapAsync());
    EXPECT_TRUE(tappedWhileAdding);
    // The button reports "adding" before anything else, which is what lets a view block further
    // taps.
    EXPECT_EQ(states.first(), "adding");
    // Two taps were made, but one word was added.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(added, "Cat");
    EXPECT_EQ(button.stateName(), "inDeck");
    EXPECT_EQ(tts->wordAddedSounds, 1);
    EXPECT_EQ(toastServicePod().kind(), "success");

    // With the check on, an entry in the deck shows the added state and takes no tap.
    TermInDeckStateButtonModel check;
    check.setCheckWhenInDeck(true);
    // Text and translation differ from the stored word; the shared sense id 501 alone makes it
    // count as in the deck.
    check.setEntry(record("other text", "otro", 501));  // the same sense counts
    EXPECT_EQ(check.stateName(), "added");
    EXPECT_FALSE(check.tappable());
}

TEST_F(TermInDeckStateButtonModelTest, AFailedSaveToastsAndNothingElseFollows) {
    // Without a signed-in user the save cannot succeed.
    signOut();
    TermInDeckStateButtonModel button;
    int calls = 0;
    button.setOnAdded([&](const WordIsar&) { ++calls; });
    button.setEntry(record("dog", "perro", 777));
    runTask(button.tapAsync());
    // The failure also has to clear the adding state, otherwise the button would stay locked and
    // the user could not try again.
    EXPECT_FALSE(button.adding());
    EXPECT_EQ(button.stateName(), "notInDeckPrimary");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tts->wordAddedSounds, 0);
    EXPECT_EQ(toastServicePod().kind(), "error");
    EXPECT_TRUE(toastServicePod().showing());
}

}  // namespace
}  // namespace tavirol::test
