/*
 * Renders the term views in a harness and checks what a user would see: texts, visible items,
 * geometry and, in places, single pixels. Models or request keys go in as QML properties, clicks
 * and scripted answers drive the views, and a picture is saved at the points of interest. Speech,
 * settings, lookups and translations are doubles, so a test decides when they answer. Tests of
 * exact animation values also take over the clock and step it by hand. The last test uses the term
 * store, with its database held back to keep a save in progress.
 */
#include "../../shared/term_store_test_base.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/styles.h"
#include "features/term_view/term_sheets.h"
#include "features/term_view/term_translation.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/word_picture_image.h"
#include "support/fake_reduced_motion.h"
#include "support/fake_key_value_store.h"
#include "support/fake_remote_config_source.h"
#include "support/fake_text_to_speech.h"
#include "support/manual_animation_clock.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlProperty>
#include <QQuickItem>

#include <algorithm>
#include <cmath>

namespace tavirol::test {
namespace {

constexpr int kLottieReady = 2;  // LottieAnimation.Ready

// Shared by the tests that need no term store. The overrides are in place before a harness loads
// any QML, since views read these services as they are built.
class TermViewsScreenTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        textToSpeechPod.overrideWith(tts);
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        uiTranslatorPod.overrideWith(i18nServicePod.get());  // as the host binds it: English texts
    }
    // Kept as a member so that a test can end a speech itself and read what was played.
    std::shared_ptr<FakeTextToSpeech> tts = std::make_shared<FakeTextToSpeech>();
};

TEST_F(TermViewsScreenTest, WordListAnswerStatsAndPillTabs) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: "white"
    Column {
        x: 16; y: 16; width: 358; spacing: 16
        WordListAnswerStats { objectName: "almostOnly"; width: parent.width; history: "2"; showSuccessRate: true; showNotPractised: true }
        WordListAnswerStats { objectName: "mistakes"; width: parent.width; history: "1101"; emphasis: "mistakes"; showSuccessRate: true }
        WordListAnswerStats { width: parent.width; history: "1021"; emphasis: "successRate"; showSuccessRate: true }
        WordListAnswerStats { width: parent.width; history: ""; showNotPractised: true }
        WordListLearnedBanner { width: parent.width }
        WordListPillTabs {
            id: tabs
            objectName: "tabs"
            width: parent.width
            items: [{label: "All", count: 12, value: "all"}, {label: "Learning", count: 9, value: "learning"}, {label: "Learned", value: "learned"}]
            selected: "all"
            onActivated: value => tabs.selected = value
        }
    }
}
)")) << h.lastErrors().toStdString();
    // The history "2" holds a single answer, which lands in the "almost" chip with a count of 1.
    EXPECT_EQ(h.text("answerChip_almost"), "1");
    EXPECT_TRUE(h.find("answerChip_notPractised") != nullptr);
    h.savePng("word_list_answer_stats");
    // The tabs are counted from 0, so this is the third one. The view does not select by itself:
    // the handler in the QML writes the value back.
    ASSERT_TRUE(h.click("pillTab_2"));
    EXPECT_EQ(h.find("tabs")->property("selected").toString(), "learned");
    h.savePng("word_list_pill_tabs");
}

TEST_F(TermViewsScreenTest, MemoryBarsInEveryBucket) {
    ScreenHarness h;
    // The rows walk through the buckets on the straight-line curve, R = 1 - elapsed / (4 ×
    // interval). Last review 7 days ago and due now gives 0.75; 14 and 21 days into a 7-day
    // interval give 0.5 and 0.25; 40 days into a 10-day interval gives 0. These values sit on
    // inclusive upper limits, so the moments that pass before drawing do not change the bucket.
    // The row with a stability uses the FSRS model instead.
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: "white"
    readonly property date now: new Date()
    function days(n) { return new Date(now.getTime() + n * 86400000); }
    Column {
        x: 16; y: 16; width: 358; spacing: 14
        TermTileProgress { width: parent.width; isNew: true; showNextReview: true }
        TermTileProgress { width: parent.width; lastReview: days(-1); nextReview: days(7); showNextReview: true }
        TermTileProgress { width: parent.width; lastReview: days(-7); nextReview: days(0); showNextReview: true }
        TermTileProgress { width: parent.width; lastReview: days(-14); nextReview: days(-7); showNextReview: true }
        TermTileProgress { width: parent.width; lastReview: days(-21); nextReview: days(-14); showNextReview: true }
        TermTileProgress { width: parent.width; lastReview: days(-40); nextReview: days(-30); showNextReview: true }
        TermTileProgress { width: parent.width; lastReview: days(-3); nextReview: days(30); memoryStability: 20; showNextReview: true; animate: true }
        TermTileProgress { width: parent.width; lastReview: days(-20); nextReview: days(30); learned: true }
        TermRepetitionsSection { width: parent.width; history: "1309" }
    }
}
)")) << h.lastErrors().toStdString();
    h.savePng("term_memory_bars");
    const auto labels = h.findAll("termTileProgressLabel");
    // Eight bars, one label each; the repetitions section adds none.
    ASSERT_EQ(labels.size(), 8);
    // 20 days into a 50-day interval would be R = 0.9, but learned takes over the label.
    EXPECT_EQ(labels[7]->property("text").toString(), "Learned");
}

TEST_F(TermViewsScreenTest, AudioControlsWithTheSlowBadgeAndTheTip) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: "white"
    Row {
        x: 24; y: 600; spacing: 24
        TermPlayAudioButton { objectName: "play"; text: "bank"; locale: "en-US" }
        TermPlayAudioButton { text: "bank"; locale: "en-US"; size: 48; colorStyle: "transparent" }
        TermSpeakTextButton { text: "a financial institution"; locale: "en-US" }
    }
}
)")) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.click("play"));
    // The tip that offers a slow replay waits for the speech to end, so the test ends it here.
    tts->of("bank", "en-US").finish();
    EXPECT_TRUE(h.waitFor([&] { return h.find("slowReplayTip") != nullptr; }));
    // The second tap on the same text is the slow one, and its badge shows while it speaks.
    ASSERT_TRUE(h.click("play"));
    EXPECT_TRUE(h.find("termPlayAudioSlowBadge") != nullptr);
    // The speakers' drawing loads by itself; the picture waits for it.
    EXPECT_TRUE(h.waitFor([&] {
        const auto speakers = h.findAll("termPlayAudioAnimation");
        // The check for an empty list matters: all_of is true for no items, so the wait would end
        // before a speaker exists.
        return !speakers.empty() && std::all_of(speakers.begin(), speakers.end(),
                                                [](const QQuickItem* s) { return s->property("status").toInt() == kLottieReady; });
    }));
    // the tip has faded in (it shows for 3.5 s)
    EXPECT_TRUE(h.waitFor([&] { return h.find("slowReplayTip") && h.find("slowReplayTip")->opacity() >= 0.99; }));
    // Gives the loaded drawings time to reach the screen before the picture is taken.
    h.waitForFrames(2);
    h.savePng("term_audio_controls");
}

TEST_F(TermViewsScreenTest, ThePlayButtonsSpeakerPlaysWhileSpeakingAndRestsOnItsLastFrame) {
    ScreenHarness h(QSize(120, 120));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: "white"
    TermPlayAudioButton { objectName: "play"; x: 40; y: 40; text: "bank"; locale: "en-US" }
}
)")) << h.lastErrors().toStdString();
    QQuickItem* speaker = h.find("termPlayAudioAnimation");
    ASSERT_NE(speaker, nullptr);
    // Reads the frame anew on each call, so it can be polled while the animation runs.
    const auto shown = [&] { return speaker->property("shownFrame").toInt(); };
    // The drawing is there and loads.
    ASSERT_TRUE(h.waitFor([&] { return speaker->property("status").toInt() == kLottieReady; }));
    // The end frame is known only once the drawing is ready. A value of 0 would make first and
    // last frame the same and the checks below empty.
    const int last = speaker->property("endFrame").toInt();
    ASSERT_GT(last, 0);
    EXPECT_EQ(shown(), last) << "at rest the last frame, every wave lit";
    h.savePng("term_play_audio_resting");

    ASSERT_TRUE(h.click("play"));
    ASSERT_TRUE(h.waitFor([&] { return shown() != last; })) << "speaking plays the waves from the start";
    // Seeing one frame other than the last could be a mere jump to the start; a second, different
    // frame proves that the animation runs.
    const int early = shown();
    ASSERT_TRUE(h.waitFor([&] { return shown() != early; })) << "and goes on";
    h.savePng("term_play_audio_speaking");

    // Nothing else ends the speech, so the return to the last frame must come from this call.
    tts->of("bank", "en-US").finish();
    EXPECT_TRUE(h.waitFor([&] { return shown() == last; })) << "the end of the speech puts it back at rest";
}

// A complete saved record with a value for the sections the tests look at. Tests that want a
// simpler sheet clear single fields in their copy.
TermInformation storedRecord() {
    TermInformation i;
    i.id = 5;
    i.text = "bank";
    i.language = "en";
    i.translation = "banco";
    i.translationLanguage = "es";
    i.translationAlternatives = {"orilla"};
    i.lexicalCategory = TermLexicalCategory::noun;
    i.transcription = "[bæŋk]";
    i.definition = "An organisation where people keep their money.";
    i.example = "She went to the bank to open an account.";
    i.synonyms = {"lender", "depository"};
    i.antonyms = {"borrower"};
    // An address on the local machine where no server is expected, so the download fails without
    // leaving it. Tests not about that failure clear this field.
    i.publicImageFullUrl = "https://127.0.0.1:1/none.jpg";
    return i;
}

TEST_F(TermViewsScreenTest, StoredTermSheetWithStatisticsAndBar) {
    WordIsar term;
    term.id = 9;
    term.text = "bank";
    term.translation = "banco";
    // Three kinds of answers: 1 and 3 are remembered, 0 is "learn again" and 9 marks the term as
    // learned. Hence three chips, and a bar labelled "Learned".
    term.repetitions = "1309";
    term.languagePairString = "en-US_es-ES";
    // The dates are relative to the real current time, since the sheet compares them with it.
    term.lastRepetitionDate = Instant::fromDateTime(QDateTime::currentDateTimeUtc().addDays(-2));
    term.nextRepetitionDate = Instant::fromDateTime(QDateTime::currentDateTimeUtc().addDays(3));
    term.information = storedRecord();
    TermSheetRequest r;
    r.information = storedRecord();
    r.term = term;
    // A sheet is not handed its data directly: the request is put aside and the QML receives the
    // integer key that leads to it.
    const int key = termSheetRequestsPod().put(r);
    ScreenHarness h(QSize(390, 1500));
    ASSERT_TRUE(h.loadModuleFile("features/term_view/TermInformationViewSheet.qml", {{"requestKey", key}}))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text("termTitle"), "Bank");
    EXPECT_EQ(h.text("termFooter"), "Banco, orilla");  // only the first letter is upper-cased
    EXPECT_EQ(h.findAll("termRepetitionChip").size(), 3);
    EXPECT_EQ(h.text("termTileProgressLabel"), "Learned");  // the last answer marked it learned
    // The record's picture address leads nowhere: the picture takes no space, and its failed
    // download is reported, once.
    ASSERT_TRUE(h.waitFor([&] {
        // The failed download is awaited before the warnings are read; earlier, the list could
        // still be empty.
        const auto pictures = h.findAll("wordPictureImageContent");
        return !pictures.isEmpty() && pictures.first()->property("status").toInt() == 3;  // Image.Error
    }));
    h.savePng("term_sheet_stored");
    const QStringList warnings = h.takeQmlWarnings();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    // The one warning has to come from the picture component; a different one would be a real
    // defect.
    EXPECT_TRUE(warnings.first().contains("WordPictureImage.qml")) << warnings.first().toStdString();
}

// A stored term with a part of speech and no transcription: the part of speech takes its line
// alone, as wide as the heading's lines; the sheet lays out without a binding loop (the harness
// fails the test on one).
TEST_F(TermViewsScreenTest, APartOfSpeechWithoutTranscriptionTakesItsLine) {
    TermInformation record = storedRecord();
    // Without a transcription the part of speech has nothing to share its line with, which is the
    // layout under test.
    record.transcription.reset();
    // Keeps the failing download, and the warning it brings, out of this test.
    record.publicImageFullUrl.reset();
    record.example.clear();
    WordIsar term;
    term.id = 9;
    term.text = "bank";
    term.translation = "banco";
    term.repetitions = "1";
    term.languagePairString = "en-US_es-ES";
    term.lastRepetitionDate = Instant::fromDateTime(QDateTime::currentDateTimeUtc().addDays(-2));
    term.nextRepetitionDate = Instant::fromDateTime(QDateTime::currentDateTimeUtc().addDays(3));
    term.information = record;
    TermSheetRequest r;
    // Only the term is set in the request, so "noun" can reach the sheet through term.information
    // alone.
    r.term = term;
    const int key = termSheetRequestsPod().put(r);
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_view/TermInformationViewSheet.qml", {{"requestKey", key}}))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find("termCategory") != nullptr; }));
    // The layout settles over a few frames; a width read too early might not be the final one.
    h.waitForFrames(3);
    QQuickItem* category = h.find("termCategory");
    EXPECT_EQ(category->property("text").toString(), "noun");
    EXPECT_EQ(h.find("termTranscription"), nullptr);
    // Filling the parent's width is what lets the single line align with the heading's other
    // lines.
    EXPECT_EQ(category->width(), category->parentItem()->width());
    h.savePng("term_sheet_category_alone");
}

TEST_F(TermViewsScreenTest, HeadingModesAndInDeckStates) {
    // The models are declared before the harness and are therefore destroyed after it, so the QML
    // never outlives the objects it points to.
    TermViewGridModel termMode, translationMode, loading;
    termMode.setData(TermViewGridData::fromTermInformation(storedRecord()));
    // Turns the record round for an alternative card: the translation becomes the title, "Banco"
    // instead of "Bank".
    translationMode.setData(TermViewGridData::asAlternativeTermInformation(storedRecord(), false));
    // Built from the text alone with loading switched on, as the heading looks before a lookup has
    // answered.
    loading.setData(TermViewGridData::fromText(true, LocaleCode("en", "US"), "bank"));
    TermInDeckStateButtonModel primary, tertiary;
    // No entry is set on either button, so this flag is the only difference between the two.
    tertiary.setTertiary(true);
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    id: page
    color: "white"
    required property TermViewGridModel a
    required property TermViewGridModel b
    required property TermViewGridModel c
    required property TermInDeckStateButtonModel p
    required property TermInDeckStateButtonModel t
    Column {
        x: 16; y: 16; width: 358; spacing: 24
        TermViewMainInformationSection { width: parent.width; grid: page.a; TermInDeckStateButton { model: page.p } }
        TermViewMainInformationSection { width: parent.width; grid: page.b; TermInDeckStateButton { model: page.t } }
        TermViewMainInformationSection { width: parent.width; grid: page.c }
    }
}
)",
                          {{"a", QVariant::fromValue<QObject*>(&termMode)},
                           {"b", QVariant::fromValue<QObject*>(&translationMode)},
                           {"c", QVariant::fromValue<QObject*>(&loading)},
                           {"p", QVariant::fromValue<QObject*>(&primary)},
                           {"t", QVariant::fromValue<QObject*>(&tertiary)}}))
        << h.lastErrors().toStdString();
    const auto titles = h.findAll("termTitle");
    // At least two, because the third heading is loading and is not relied on for a title.
    ASSERT_GE(titles.size(), 2);
    EXPECT_EQ(titles[0]->property("text").toString(), "Bank");
    EXPECT_EQ(titles[1]->property("text").toString(), "Banco");
    h.savePng("term_heading_modes");
}

// Lookups the test answers by hand, one stream per sheet.
class ScreenScriptedLookups final : public TermLookupStreams {
public:
    // Mutable because watch() is const. All streams are kept, unlike in a double that remembers
    // the last, so a test with two sheets can still reach the first.
    mutable std::vector<std::shared_ptr<TermLookupStream>> streams;
    std::shared_ptr<TermLookupStream> watch(const TermLookupRequest& request, Forward) const override {
        streams.push_back(std::make_shared<TermLookupStream>(request));
        return streams.back();
    }
};

// Derives an unsaved dictionary sense from the stored record, so the cards of a lookup differ in
// translation, sense id and definition and share the rest.
TermInformation sense(const QString& translation, std::int64_t id, const QString& definition) {
    TermInformation i = storedRecord();
    // The id taken over from the stored record has to go, or the sense would pass for a saved one.
    i.id = kUnsavedRecordId;
    i.translation = translation;
    i.translationAlternatives = {};
    i.definition = definition;
    i.dictionaryResultId = 1;
    i.dictionarySenseId = id;
    // The address would start a download that fails.
    i.publicImageFullUrl.reset();
    return i;
}

TEST_F(TermViewsScreenTest, TheLookupSheetFromPlaceholdersToAlternativesOrARefusal) {
    auto lookups = std::make_shared<ScreenScriptedLookups>();
    // Has to precede the loading of the sheet, which starts its lookup as it is built.
    getOrGenerateTermInformationProvider.overrideWith(lookups);
    TermSheetRequest request;
    request.text = "bank";
    ScreenHarness h(QSize(390, 1400));
    ASSERT_TRUE(h.loadModuleFile("features/term_view/TermViewSheet.qml", {{"requestKey", termSheetRequestsPod().put(request)}}))
        << h.lastErrors().toStdString();
    // Exactly one stream: a sheet that watched twice would ask for the same text twice.
    ASSERT_EQ(lookups->streams.size(), 1u);
    // No bundle yet, only the state; the title must come from the requested text.
    lookups->streams[0]->push({std::nullopt, AsynchorousActionStatus::fetching, std::nullopt});
    EXPECT_TRUE(h.waitFor([&] { return h.text("termTitle") == "Bank"; }));
    EXPECT_EQ(h.find("termValidationError"), nullptr);  // find() gives visible items only
    h.savePng("term_sheet_lookup_loading");

    TermInformation main = sense("banco", 10, "An organisation where people keep their money.");
    main.synonyms = {"lender"};
    // The main record and both alternatives arrive in one update, and that update also ends the
    // loading state.
    lookups->streams[0]->push(
        {DictionaryTermInformationBundle{main, {sense("orilla", 11, "The land beside a river."),
                                                sense("fila", 12, "A row of similar things, such as keys.")}},
         AsynchorousActionStatus::completed, std::nullopt});
    // The card's object name contains its key, built from result id 1 and sense id 11.
    ASSERT_TRUE(h.waitFor([&] { return h.find("alternativeCard_sense-1-11") != nullptr; }));
    ASSERT_TRUE(h.click("alternativeCard_sense-1-11"));
    EXPECT_TRUE(h.waitFor([&] { return h.find("termAlternativeTranslations") != nullptr; }));
    // One footer for the main record and one for each alternative. The opened card comes second,
    // which is why index 1 is read below.
    EXPECT_TRUE(h.waitFor([&] { return h.findAll("termFooter").size() == 3; }));
    const auto footers = h.findAll("termFooter");
    ASSERT_EQ(footers.size(), 3);
    EXPECT_EQ(footers[1]->property("text").toString(), "Orilla");
    // The card is still unfolding at this point, and the picture would catch it halfway.
    h.waitForAnimations();
    h.savePng("term_sheet_lookup_alternatives");

    TermSheetRequest refused;
    refused.text = "qwzx";
    // The first harness is still alive, so this sheet gets a second stream, found at the back of
    // the list.
    ScreenHarness r;
    ASSERT_TRUE(r.loadModuleFile("features/term_view/TermViewSheet.qml", {{"requestKey", termSheetRequestsPod().put(refused)}}))
        << r.lastErrors().toStdString();
    lookups->streams.back()->push({std::nullopt, AsynchorousActionStatus::validationError,
                                   DictionaryValidationError{"word_not_found", "not found", std::nullopt, std::nullopt}});
    EXPECT_TRUE(r.waitFor([&] { return r.find("termValidationError") != nullptr; }));
    // A refusal carries no records, so the block of alternatives must not appear, while the title
    // keeps the text that was looked up.
    EXPECT_EQ(r.find("termAlternativeTranslations"), nullptr);
    EXPECT_EQ(r.text("termTitle"), "Qwzx");
    EXPECT_EQ(r.text("warningTitle"), "Word not found");
    r.savePng("term_sheet_validation_error");
}

// Both sheets end with the generated-content note; its link opens the report sheet for the
// shown record, or, before a lookup found one, for the text in the current pair's languages.
// With reports switched off remotely the note stays and the link goes.
class TermSheetReportNoteScreenTest : public TermViewsScreenTest {
protected:
    void SetUp() override {
        TermViewsScreenTest::SetUp();
        // Comes before the configuration and navigation objects are created, so they start out
        // with the test environment.
        loadClosedLoopbackEnvironment();
        // A real RemoteConfig reads from the fake source; a test changes a switch by writing into
        // the source's values.
        remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(remote));
        appNavigationPod.overrideWith(std::make_shared<AppNavigation>(nullptr));
        // A scale of 0 takes the time out of page transitions, so an opened page is there at once.
        appNavigationPod().setTransitionScale(0);
    }
    // The properties of the report sheet on top of the root stack; empty when none is open.
    QVariantMap openedReport() const {
        // The report is looked for on top of the stack only. A report covered by another page, or
        // any other page on top, gives an empty map, so a wait on a non-empty result is a wait for
        // the report itself.
        const auto& stack = appNavigationPod().rootStack();
        if (stack.empty() || stack.back().name != QLatin1String("wordReport")) return {};
        return stack.back().screen.properties;
    }
    std::shared_ptr<FakeRemoteConfigSource> remote = std::make_shared<FakeRemoteConfigSource>();
};

TEST_F(TermSheetReportNoteScreenTest, TheStoredDetailsSheetEndsWithTheNoteThatReportsTheRecord) {
    WordIsar term;
    term.id = 9;
    term.text = "bank";
    term.translation = "banco";
    term.languagePairString = "en-US_es-ES";
    TermInformation record = storedRecord();
    // The sense id is expected again in the opened report, so the value must differ from the
    // default.
    record.dictionarySenseId = 31;
    record.publicImageFullUrl.reset();
    term.information = record;
    // Opened as the word list opens it, on the page stack.
    ScreenHarness h(QSize(390, 1500));
    ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nPageStack { model: AppNavigation.rootPages }\n"))
        << h.lastErrors().toStdString();
    // Goes through the public entry point and not through a file name, so the page really lands on
    // the navigation stack that the report check reads.
    TermSheets::openSheetForInformation(record, term);
    ASSERT_TRUE(h.waitFor([&] { return h.find("termInformationReportNote") != nullptr; }));
    QQuickItem* note = h.find("termInformationReportNote");
    // Last in the sheet: below every section of the grid.
    for (QQuickItem* footer : h.findAll("termFooter"))
        EXPECT_GE(note->mapToScene({0, 0}).y(), footer->mapToScene({0, footer->height()}).y());
    h.waitForAnimations();
    // One grab handle, the sheet's own, which stays at the top while the content scrolls.
    EXPECT_EQ(h.findAll("termSheetHandle").size(), 1);
    // The generic sheet's handle must not show as well, or there would be two.
    EXPECT_EQ(h.find("sheetHandle"), nullptr);
    QQuickItem* scroll = h.find("sheetScroll");
    ASSERT_TRUE(scroll);
    // Scrolls to the end: content height minus visible height, so 1700 in a view of 1400 gives
    // 300. Content that fits would give a negative number and stays at 0.
    scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
    h.settle();
    QQuickItem* handle = h.find("termSheetHandle");
    // After scrolling, the handle is still 8 below the sheet's top edge, so it does not belong to
    // the scrolled content.
    EXPECT_NEAR(handle->mapToScene({0, 0}).y(), h.find("sheet")->mapToScene({0, 8}).y(), 0.5);
    // Half a pixel of tolerance covers rounding in the layout.
    EXPECT_LE(note->mapToScene({0, note->height()}).y(), scroll->mapToScene({0, scroll->height()}).y() + 0.5) << "the note shows";
    h.savePng("term_sheet_report_note");

    ASSERT_TRUE(h.click("aiDisclaimerReport"));
    ASSERT_TRUE(h.waitFor([&] { return !openedReport().isEmpty(); }));
    const QVariantMap opened = openedReport();
    EXPECT_EQ(opened.value("word").toString(), "bank");
    EXPECT_EQ(opened.value("language").toString(), "en");
    EXPECT_EQ(opened.value("translation").toString(), "banco");
    EXPECT_EQ(opened.value("translationLanguage").toString(), "es");
    EXPECT_EQ(opened.value("senseId").toLongLong(), 31);
}

TEST_F(TermSheetReportNoteScreenTest, TheLookupSheetReportsTheTextUntilTheMainRecordIsFound) {
    auto lookups = std::make_shared<ScreenScriptedLookups>();
    getOrGenerateTermInformationProvider.overrideWith(lookups);
    TermSheetRequest request;
    request.text = "bank";
    // A translation is given along with the text, so the report can name one even before the
    // lookup answers.
    request.translation = "banco";
    ScreenHarness h(QSize(390, 1400));
    ASSERT_TRUE(h.loadModuleFile("features/term_view/TermViewSheet.qml", {{"requestKey", termSheetRequestsPod().put(request)}}))
        << h.lastErrors().toStdString();
    ASSERT_EQ(lookups->streams.size(), 1u);
    // Reads the model from the sheet itself, so the target is checked on the very object the link
    // uses.
    auto* vm = qvariant_cast<TermViewSheetModel*>(QQmlProperty::read(h.root(), "model"));
    ASSERT_TRUE(vm);
    const LanguagePair pair = currentLanguagePairProvider().value();
    // Before a record is found the languages come from the current pair as full codes, and there
    // is no sense id.
    const WordReportTarget byText{"bank", LocaleX::fullLanguageCode(pair.originLanguage), "banco",
                                  LocaleX::fullLanguageCode(pair.translationLanguage), std::nullopt};
    // Two empty strings would compare equal below, so the expected value is shown to hold
    // something first.
    EXPECT_FALSE(byText.language.isEmpty());
    EXPECT_EQ(vm->reportTarget(), byText);
    ASSERT_TRUE(h.waitFor([&] { return h.find("aiDisclaimerReport") != nullptr; }));
    ASSERT_TRUE(h.click("aiDisclaimerReport"));
    ASSERT_TRUE(h.waitFor([&] { return !openedReport().isEmpty(); }));
    EXPECT_EQ(openedReport().value("language").toString(), byText.language);
    EXPECT_EQ(openedReport().value("senseId").toLongLong(), 0);  // no sense
    // Closes the report, which would otherwise stay on top of the stack.
    appNavigationPod().pop();

    lookups->streams[0]->push({DictionaryTermInformationBundle{sense("orilla", 11, "The land beside a river."), {}},
                               AsynchorousActionStatus::completed, std::nullopt});
    ASSERT_TRUE(h.waitFor([&] { return vm->hasMain(); }));
    // Now the record decides: its translation "orilla" replaces the requested "banco", and its own
    // language codes "en" and "es" replace those of the pair.
    EXPECT_EQ(vm->reportTarget(), (WordReportTarget{"bank", "en", "orilla", "es", 11}));

    // Set before the next sheet is built, so that sheet starts with reports switched off.
    remote->values["is_translation_report_disabled"] = "true";
    ScreenHarness off(QSize(390, 1400));
    // This time the text is passed as a property and no request is stored; the sheet accepts both
    // ways.
    ASSERT_TRUE(off.loadModuleFile("features/term_view/TermViewSheet.qml", {{"text", "bank"}}))
        << off.lastErrors().toStdString();
    ASSERT_TRUE(off.waitFor([&] { return off.find("termViewReportNote") != nullptr; }));
    EXPECT_EQ(off.find("aiDisclaimerReport"), nullptr);  // find() gives visible items only
}

// Answers translations at once: a definition, and no example.
class InstantTranslator final : public TermContentTranslator {
public:
    QCoro::Task<std::optional<QString>> translate(std::shared_ptr<TermInformation>, TermContentKind kind) override {
        // Definition and example take different paths on purpose: one succeeds, and the other
        // returns no value, which the section shows as an error.
        if (kind == TermContentKind::definition) co_return QStringLiteral("Una organización donde la gente guarda su dinero.");
        co_return std::nullopt;
    }
    QCoro::Task<void> save(TermInformation) override { co_return; }
};

TEST_F(TermViewsScreenTest, TranslatedSectionsAndRelatedWords) {
    termContentTranslatorPod.overrideWith(std::make_shared<InstantTranslator>());
    termRelatedTranslationProvider.overrideWith([](RelatedTranslationKey key) -> QCoro::Task<QString> {
        // One of the two synonyms fails, so a successful chip and a failed one stand side by side
        // in the picture.
        if (key.text == "depository") throw AppError(QStringLiteral("No translation for \"depository\""));
        co_return QStringLiteral("prestamista");
    });
    TermInformation record = storedRecord();
    record.publicImageFullUrl.reset();
    TermViewGridModel grid;
    grid.setData(TermViewGridData::fromTermInformation(record));
    ScreenHarness h(QSize(390, 1000));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    id: page
    color: "white"
    required property TermViewGridModel grid
    TermViewGrid { x: 16; y: 16; width: 358; model: page.grid }
}
)",
                          {{"grid", QVariant::fromValue<QObject*>(&grid)}}))
        << h.lastErrors().toStdString();
    const auto translate = h.findAll("translateButton");
    // One button for the definition and one for the example, in that order.
    ASSERT_EQ(translate.size(), 2);
    ASSERT_TRUE(h.click(translate[0]));
    ASSERT_TRUE(h.click(translate[1]));
    const auto chips = h.findAll("termRelatedChip");
    ASSERT_EQ(chips.size(), 3);  // two synonyms, one antonym
    // The chips follow the record: lender, depository, then the antonym borrower. The first is
    // translated and the second fails.
    ASSERT_TRUE(h.click(chips[0]));
    ASSERT_TRUE(h.click(chips[1]));
    EXPECT_TRUE(h.waitFor([&] { return h.text("relatedTranslation") == "Prestamista"; }));
    // "lender@en-US x1" is cut at its last space to "lender@en-US" and then at its last @ into
    // text and locale. Cutting from the end leaves spaces or an @ within the text intact.
    for (const QString& play : tts->plays) {  // every word spoken to the end: "<text>@<locale> x<speed>"
        const QString file = play.section(QLatin1Char(' '), 0, -2);
        tts->of(file.section(QLatin1Char('@'), 0, -2), file.section(QLatin1Char('@'), -1)).finish();
    }
    const auto translations = h.findAll("sectionTranslation");
    EXPECT_TRUE(h.waitFor([&] {
        return translations[0]->property("text").toString() == "Una organización donde la gente guarda su dinero.";
    }));
    const auto errors = h.findAll("translationError");
    // Index 1 is the example's section; the definition at index 0 has a translation and no error.
    EXPECT_TRUE(h.waitFor([&] { return errors[1]->property("text").toString() == "Failed to translate example"; }));
    h.waitForAnimations();
    h.savePng("term_translation_related");
}

// The grid's sections come in one after another: each fades in over 300 ms while sliding up
// from 0.3 of its height, its index × 50 ms late; a placeholder and the content that replaces
// it cross-fade over 300 ms (the content easing out, the placeholder easing in).
TEST_F(TermViewsScreenTest, SectionsEnterInTurnAndCrossFadeFromTheirPlaceholders) {
    // The animations measured here exist only with full motion, so the setting is fixed and not
    // taken from the machine.
    reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(false));
    TermInformation record = storedRecord();
    record.publicImageFullUrl.reset();
    TermViewGridModel grid;
    // The second argument marks the grid as loading although the record is complete, so
    // placeholders come first.
    grid.setData(TermViewGridData::fromTermInformation(record, true));
    // Time moves only when the test says so, which makes opacities at a given millisecond exact.
    // It is created before the harness so that no animation starts on the real clock.
    ManualAnimationClock clock;
    ScreenHarness h(QSize(390, 1000));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    id: page
    color: "white"
    required property TermViewGridModel grid
    TermViewGrid { x: 16; y: 16; width: 358; model: page.grid }
}
)",
                          {{"grid", QVariant::fromValue<QObject*>(&grid)}}))
        << h.lastErrors().toStdString();
    struct Case {
        const char* section;
        const char* entrance;
        int delay;
    };
    // The delay is the section's place in the grid times 50 ms. The definition is at index 1, so
    // it already waits 50 ms.
    const Case cases[] = {
        {"definitionSection", "termTranslationSectionEntrance", 50},
        {"exampleSection", "termTranslationSectionEntrance", 100},
        {"synonymsSection", "termSectionEntrance", 150},
        {"antonymsSection", "termSectionEntrance", 200},
        {"collocationsSection", "termSectionEntrance", 250},
    };
    for (const Case& c : cases) {
        // value(0) gives null for an empty list, so a missing section fails the check below and
        // does not crash.
        QQuickItem* section = h.findAll(QString::fromLatin1(c.section)).value(0);
        ASSERT_NE(section, nullptr) << c.section;
        // The search is limited to this section, because the same entrance name occurs in several.
        const auto entrances = h.findObjects(QString::fromLatin1(c.entrance), section);
        ASSERT_FALSE(entrances.isEmpty()) << c.section;
        EXPECT_EQ(entrances.first()->property("delay").toInt(), c.delay) << c.section;
    }

    // While loading, the synonyms are a placeholder although the record has them.
    QQuickItem* synonyms = h.findAll("synonymsSection").value(0);
    QQuickItem* placeholder = synonyms->findChild<QQuickItem*>("termSectionPlaceholder");
    QQuickItem* content = synonyms->findChild<QQuickItem*>("termSectionContent");
    ASSERT_TRUE(placeholder && content);
    // Long enough for the latest entrance, 250 ms of delay plus 300 ms of fading, so the
    // placeholders are at rest.
    clock.advanceBy(600);
    EXPECT_EQ(placeholder->opacity(), 1.0);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(content->property("crossFade").toReal(), 0.0);

    // The same record, no longer loading: this starts the cross-fade and, for the content, a fresh
    // entrance with its own delay.
    grid.setData(TermViewGridData::fromTermInformation(record, false));
    // The times are steps, not totals. After 150 ms both fades are halfway: 1 - 0.5² = 0.75 for
    // each. After 300 ms the entrance has run for 150 of its 300 ms: 1 - 0.5³ = 0.875.
    struct Moment {
        qint64 ms;
        double placeholder, crossFade, entrance;
    };
    // in: 1 - (1 - p)^2, out: 1 - p^2; the entrance waits 150 ms, then 1 - (1 - p)^3
    const Moment moments[] = {
        {0, 1.0, 0.0, 0.0},
        {150, 0.75, 0.75, 0.0},
        {150, 0.0, 1.0, 0.875},
        {150, 0.0, 1.0, 1.0},
    };
    for (const Moment& m : moments) {
        if (m.ms > 0) clock.advanceBy(m.ms);
        SCOPED_TRACE(m.ms);
        EXPECT_NEAR(placeholder->opacity(), m.placeholder, 1e-3);
        EXPECT_NEAR(content->property("crossFade").toReal(), m.crossFade, 1e-3);
        // Two animations act on one opacity and are multiplied. At 150 ms the cross-fade is at
        // 0.75 but the entrance is at 0, so nothing of the content shows yet.
        EXPECT_NEAR(content->opacity(), m.crossFade * m.entrance, 1e-3);
        // The mapped position includes the slide and y() does not, so the difference is the slide
        // alone. At 300 ms it is 0.3 × 0.125, or 0.0375 of the height.
        const double lift = content->mapToItem(synonyms, QPointF(0, 0)).y() - content->y();
        EXPECT_NEAR(lift, 0.3 * content->height() * (1 - m.entrance), 1e-2);
    }
    // A fully faded placeholder is also hidden, so it cannot take clicks meant for the chips.
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_EQ(h.findAll("termRelatedChip").size(), 3);
}

// Points the picture lookup at a folder of the test's own.
struct PictureFolder final : WordPictureFolders {
    QStringList list;
    QStringList folders() const override { return list; }
};

// The picture is as wide as the grid and as high as its own proportions make it, no room
// before it has loaded; it fades in 50 ms after it is there.
TEST_F(TermViewsScreenTest, ThePictureFillsTheWidthInItsOwnProportionsAndFadesIn) {
    auto folders = std::make_shared<PictureFolder>();
    // The folder has to be listed for the picture in it to be accepted.
    folders->list = {path("docs/word_pictures")};
    wordPictureFoldersPod.overrideWith(folders);
    ASSERT_TRUE(QDir().mkpath(path("docs/word_pictures")));
    const QString file = path("docs/word_pictures/wide.png");
    // Twice as wide as high, so a section 358 wide must become 358 / 2 = 179 high.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor("#3366aa"));
    ASSERT_TRUE(picture.save(file));
    ScreenHarness h(QSize(390, 400));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    id: page
    color: "white"
    property string picture
    TermViewGridImageSection { objectName: "pictureSection"; x: 16; y: 16; width: 358; picture: page.picture; label: "AI" }
}
)",
                          {{"picture", file}}))
        << h.lastErrors().toStdString();
    QQuickItem* section = h.find("pictureSection");
    ASSERT_NE(section, nullptr);
    // The size is read after loading, because before that the section takes no room.
    ASSERT_TRUE(h.waitFor([&] { return section->property("shown").toBool(); }));
    EXPECT_NEAR(section->implicitHeight(), 179, 0.01) << "358 wide at 2:1";
    const auto entrances = h.findObjects("termViewGridImageEntrance", section);
    ASSERT_EQ(entrances.size(), 1);
    EXPECT_EQ(entrances.first()->property("delay").toInt(), 50);
    EXPECT_EQ(entrances.first()->property("slideFrom").toReal(), 0.15);
    // Polls the entrance's own opacity, as this test runs on the real clock.
    EXPECT_TRUE(h.waitFor([&] { return entrances.first()->property("opacity").toReal() == 1.0; }));
    h.waitForAnimations();
    h.savePng("term_view_picture");
}

// Shown, the translation line sits 4 below the text; it fades in over 500 ms while sliding
// down from 0.2 of its height, and the line's height opens over 200 ms (and closes so again).
TEST_F(TermViewsScreenTest, TheTranslationLineFadesInWhileItsHeightOpens) {
    reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(false));
    // The answer comes without delay, so the timed steps below measure animation and no waiting.
    termContentTranslatorPod.overrideWith(std::make_shared<InstantTranslator>());
    TermInformation record = storedRecord();
    record.publicImageFullUrl.reset();
    TermViewGridModel grid;
    grid.setData(TermViewGridData::fromTermInformation(record));
    ManualAnimationClock clock;
    ScreenHarness h(QSize(390, 1000));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    id: page
    color: "white"
    required property TermViewGridModel grid
    TermViewGrid { x: 16; y: 16; width: 358; model: page.grid }
}
)",
                          {{"grid", QVariant::fromValue<QObject*>(&grid)}}))
        << h.lastErrors().toStdString();
    clock.advanceBy(1000);  // the sections are in
    QQuickItem* line = h.findAll("sectionTranslationLine").value(0);
    QQuickItem* translation = h.findAll("sectionTranslation").value(0);
    ASSERT_TRUE(line && translation);
    // A closed line takes no height, so an unused translation leaves no gap under the text.
    EXPECT_EQ(line->height(), 0);
    ASSERT_TRUE(h.click(h.findAll("translateButton").value(0)));
    // The answer arrives through the event loop while the manual clock stands still, so the
    // animation is still at its start afterwards.
    ASSERT_TRUE(h.waitFor([&] { return translation->property("text").toString().startsWith("Una organización"); }));
    // The open height is the text's own height plus the 4 of space above it.
    const double full = translation->implicitHeight() + 4;
    EXPECT_EQ(translation->y(), 4);
    // Height is given as a share of the full height, and the times are steps. After 100 ms the
    // height is at 0.5; the opacity, 100 of 500 ms in, is 1 - 0.8³ = 0.488. After 200 ms it is 1 -
    // 0.6³ = 0.784 and the height is done.
    struct Moment {
        qint64 ms;
        double height, opacity;
    };
    // height in-out-quad over 200 ms; opacity 1 - (1 - p)^3 over 500 ms
    const Moment moments[] = {
        {0, 0.0, 0.0},
        {100, 0.5, 0.488},
        {100, 1.0, 0.784},
        {300, 1.0, 1.0},
    };
    for (const Moment& m : moments) {
        if (m.ms > 0) clock.advanceBy(m.ms);
        SCOPED_TRACE(m.ms);
        EXPECT_NEAR(line->height(), full * m.height, 0.05);
        EXPECT_NEAR(translation->opacity(), m.opacity, 1e-3);
        const double lift = translation->mapToItem(line, QPointF(0, 0)).y() - translation->y();
        // Negative, since the text starts above its place and comes down. At 100 ms it is still
        // 0.2 × 0.512, about 0.1 of its height, too high.
        EXPECT_NEAR(lift, -0.2 * translation->height() * (1 - m.opacity), 1e-2);
    }
    ASSERT_TRUE(h.click(h.findAll("translateButton").value(0)));  // hidden again
    clock.advanceBy(100);
    // Closing takes the same 200 ms, so after 100 ms half of the height is left.
    EXPECT_NEAR(line->height(), full * 0.5, 0.05);
    clock.advanceBy(100);
    EXPECT_EQ(line->height(), 0);
    EXPECT_FALSE(line->isVisible());
}

// With reduced motion a speaking text's glyphs turn the primary colour, and nothing around
// them changes (no tinted box over the text).
TEST_F(TermViewsScreenTest, ReducedMotionRecoloursTheSpokenGlyphsOnly) {
    reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(true));
    ScreenHarness h(QSize(300, 120));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: "white"
    SpeakingShine {
        objectName: "shine"
        x: 20; y: 20; width: 260; height: 80
        active: true
        Text { text: "Bank"; font.pixelSize: 48; font.bold: true; color: "black" }
    }
}
)")) << h.lastErrors().toStdString();
    QQuickItem* painter = h.find("speakingShineBand");
    ASSERT_NE(painter, nullptr);
    // The recolouring depends on a mask of the glyphs; a picture taken before it exists would show
    // the text in black.
    ASSERT_TRUE(h.waitFor([&] { return painter->property("masked").toBool(); }));
    h.waitForFrames(2);
    const QImage shot = h.grab();
    // The picture is in device pixels and the layout in logical ones. A shot 600 wide of a root
    // 300 wide gives 2, and the coordinates below are scaled by it.
    const qreal ratio = shot.width() / h.root()->width();
    const QColor primary = ThemeX::colors().primary;
    int primaryPixels = 0, darkPixels = 0;
    // Covers the item's own rectangle, from 20 to 100 down and 20 to 280 across.
    for (int y = qRound(20 * ratio); y < qRound(100 * ratio); ++y) {
        for (int x = qRound(20 * ratio); x < qRound(280 * ratio); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // A small tolerance per channel accepts rounding in the renderer. The blended edges of
            // the glyphs fall outside it and are not counted.
            if (std::abs(c.red() - primary.red()) < 4 && std::abs(c.green() - primary.green()) < 4 &&
                std::abs(c.blue() - primary.blue()) < 4)
                ++primaryPixels;
            // On a scale to 255 this is close to black, so any glyph part left in its original
            // colour would be found.
            if (c.lightness() < 30) ++darkPixels;
        }
    }
    EXPECT_GT(primaryPixels, 100) << "the glyphs in the primary colour";
    EXPECT_EQ(darkPixels, 0) << "no black glyph pixel is left";
    // Both points lie inside the item but away from the glyphs; a tinted box would colour them,
    // while opaque white means the page shows through.
    EXPECT_EQ(shot.pixel(qRound(22 * ratio), qRound(22 * ratio)), 0xFFFFFFFFu) << "beside the glyphs: the page";
    EXPECT_EQ(shot.pixel(qRound(270 * ratio), qRound(90 * ratio)), 0xFFFFFFFFu);
    h.savePng("speaking_shine_reduced_motion");
}

// The tip bubble fades in over 200 ms while rising 4 into place above its button, and moves
// with the button when the list under it scrolls.
TEST_F(TermViewsScreenTest, TheTipFadesInAndFollowsItsButtonWhenTheListScrolls) {
    reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(false));
    ManualAnimationClock clock;
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: "white"
    Flickable {
        objectName: "list"
        anchors.fill: parent
        contentHeight: 2000
        TermPlayAudioButton { objectName: "play"; x: 24; y: 700; text: "bank"; locale: "en-US" }
    }
}
)")) << h.lastErrors().toStdString();
    QQuickItem* list = h.find("list");
    QQuickItem* button = h.find("play");
    ASSERT_TRUE(list && button);
    list->setProperty("contentY", 50);  // scrolled before the tip: it still shows by the button
    // One frame of 16 ms lets the new scroll position take effect before the click.
    clock.advanceBy(16);
    ASSERT_TRUE(h.click("play"));
    tts->of("bank", "en-US").finish();
    ASSERT_TRUE(h.waitFor([&] { return h.find("slowReplayTip") != nullptr; }));
    QQuickItem* tip = h.find("slowReplayTip");
    // Distance from the tip's bottom edge up to the button's top edge, in scene coordinates
    // because the two may have different parents.
    const auto gap = [&] { return button->mapToScene(QPointF(0, 0)).y() - (tip->mapToScene(QPointF(0, 0)).y() + tip->height()); };
    struct Moment {
        qint64 ms;
        double opacity, gap;
    };
    // The gap is 8 - 4 × (1 - p)³. Halfway through the 200 ms that is 8 - 4 × 0.125 = 7.5, while
    // the opacity runs evenly and is at 0.5.
    const Moment moments[] = {
        {0, 0.0, 4.0},
        {100, 0.5, 8.0 - 4.0 * 0.125},  // the rise eases out: 1 - (1 - p)^3
        {100, 1.0, 8.0},
    };
    for (const Moment& m : moments) {
        // The first step is 1 ms and not 0, so the animation gets a tick; after it the opacity is
        // about 0.005 and the gap about 4.06, both within tolerance.
        clock.advanceBy(m.ms > 0 ? m.ms : 1);
        SCOPED_TRACE(m.ms);
        EXPECT_NEAR(tip->opacity(), m.opacity, 0.01);
        EXPECT_NEAR(gap(), m.gap, 0.1) << "above the button, its bottom 8 above the button's top at rest";
    }
    list->setProperty("contentY", 250);
    // Two frames: the scroll has to be drawn and the tip has to take up the button's new position.
    clock.advanceBy(16);
    clock.advanceBy(16);
    EXPECT_NEAR(gap(), 8.0, 0.1) << "it moved with the button";
    // The button sits at 700 in the list and the list is scrolled by 250, which proves that the
    // button moved and the equal gap is not just a standstill.
    EXPECT_NEAR(button->mapToScene(QPointF(0, 0)).y(), 450, 0.1);
    h.savePng("term_audio_tip_scrolled");
}

class TermInDeckStateButtonScreenTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        textToSpeechPod.overrideWith(std::make_shared<FakeTextToSpeech>());
        course = storeCourse("en-US_es-ES", "u1");
        // The stored word makes an entry with the same text and translation count as in the deck;
        // it has to exist before the deck is loaded.
        storeTerm(course, "bank", "banco");
        runTask(wordsServicePod().loadDeckForCourse(course));
    }
    LearningCourse course;
};

// Leaves the sense id unset, so these entries can match the deck only by their words and
// languages.
TermInformation entry(const QString& text, const QString& translation) {
    TermInformation i;
    i.text = text;
    i.language = "en";
    i.translation = translation;
    i.translationLanguage = "es";
    return i;
}

TEST_F(TermInDeckStateButtonScreenTest, EveryStateOfTheButton) {
    TermInDeckStateButtonModel primary, tertiary, adding, inDeck, added;
    primary.setEntry(entry("cat", "gato"));
    tertiary.setTertiary(true);
    tertiary.setEntry(entry("dog", "perro"));
    adding.setEntry(entry("bird", "pájaro"));
    inDeck.setEntry(entry("bank", "banco"));
    // The last two buttons share the entry "bank"; this flag alone turns "inDeck" into "added".
    added.setCheckWhenInDeck(true);
    added.setEntry(entry("bank", "banco"));
    ScreenHarness h(QSize(390, 200));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    id: page
    color: "white"
    required property var buttons
    Row {
        x: 16; y: 24; spacing: 12
        Repeater {
            model: page.buttons
            delegate: Column {
                id: cell
                required property var modelData
                width: 64; spacing: 8
                TermInDeckStateButton { anchors.horizontalCenter: parent.horizontalCenter; model: cell.modelData }
                Text {
                    objectName: "stateName"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.modelData.state
                    font.pixelSize: 10
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
    }
}
)",
                          {{"buttons", QVariantList{QVariant::fromValue<QObject*>(&primary), QVariant::fromValue<QObject*>(&tertiary),
                                                    QVariant::fromValue<QObject*>(&adding), QVariant::fromValue<QObject*>(&inDeck),
                                                    QVariant::fromValue<QObject*>(&added)}}}))
        << h.lastErrors().toStdString();
    // The save waits for the database, so the spinner stays until the gate opens.
    auto repairs = gateDatabase();
    // The task is kept, not awaited: the tap has begun and now hangs at the closed gate, which
    // holds the button in its adding state for the picture.
    auto save = adding.tapAsync();
    const auto states = [&] {
        QStringList names;
        // Reads the names from the drawn labels and not from the models, so the bindings are
        // tested as well.
        for (auto* label : h.findAll("stateName")) names << label->property("text").toString();
        return names;
    };
    const QStringList expected{"notInDeckPrimary", "notInDeckTertiary", "adding", "inDeck", "added"};
    EXPECT_TRUE(h.waitFor([&] { return states() == expected; }));
    // Repeats the comparison so that a failure prints both lists; the wait alone would only say
    // false.
    EXPECT_EQ(states(), expected);
    h.waitForAnimations();
    h.savePng("term_in_deck_states");
    // The gate has to open before the task is run to its end, or the wait would never finish.
    // Running it here also completes the save while the button's model still exists.
    openGate(repairs);
    runTask(std::move(save));
    EXPECT_EQ(adding.stateName(), "inDeck");
}

}  // namespace
}  // namespace tavirol::test
