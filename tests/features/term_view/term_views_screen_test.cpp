#include "features/term_view/term_sheets.h"
#include "support/fake_key_value_store.h"
#include "support/fake_text_to_speech.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class TermViewsScreenTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        textToSpeechPod.overrideWith(tts);
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
    }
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
    EXPECT_EQ(h.text("answerChip_almost"), "1");
    EXPECT_TRUE(h.find("answerChip_notPractised") != nullptr);
    h.savePng("word_list_answer_stats");
    ASSERT_TRUE(h.click("pillTab_2"));
    EXPECT_EQ(h.find("tabs")->property("selected").toString(), "learned");
    h.savePng("word_list_pill_tabs");
}

TEST_F(TermViewsScreenTest, MemoryBarsInEveryBucket) {
    ScreenHarness h;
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
    ASSERT_EQ(labels.size(), 8);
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
    tts->of("bank", "en-US").finish();
    EXPECT_TRUE(h.waitFor([&] { return h.find("slowReplayTip") != nullptr; }));
    ASSERT_TRUE(h.click("play"));
    EXPECT_TRUE(h.find("termPlayAudioSlowBadge") != nullptr);
    h.savePng("term_audio_controls");
}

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
    i.publicImageFullUrl = "https://127.0.0.1:1/none.jpg";
    return i;
}

TEST_F(TermViewsScreenTest, StoredTermSheetWithStatisticsAndBar) {
    WordIsar term;
    term.id = 9;
    term.text = "bank";
    term.translation = "banco";
    term.repetitions = "1309";
    term.languagePairString = "en-US_es-ES";
    term.lastRepetitionDate = Instant::fromDateTime(QDateTime::currentDateTimeUtc().addDays(-2));
    term.nextRepetitionDate = Instant::fromDateTime(QDateTime::currentDateTimeUtc().addDays(3));
    term.information = storedRecord();
    TermSheetRequest r;
    r.information = storedRecord();
    r.term = term;
    const int key = termSheetRequestsPod().put(r);
    ScreenHarness h(QSize(390, 1500));
    ASSERT_TRUE(h.loadModuleFile("features/term_view/TermInformationViewSheet.qml", {{"requestKey", key}}))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text("termTitle"), "Bank");
    EXPECT_EQ(h.text("termFooter"), "Banco, orilla");  // only the first letter is upper-cased
    EXPECT_EQ(h.findAll("termRepetitionChip").size(), 3);
    EXPECT_EQ(h.text("termTileProgressLabel"), "Learned");  // the last answer marked it learned
    h.savePng("term_sheet_stored");
}

TEST_F(TermViewsScreenTest, HeadingModesAndInDeckStates) {
    TermViewGridModel termMode, translationMode, loading;
    termMode.setData(TermViewGridData::fromTermInformation(storedRecord()));
    translationMode.setData(TermViewGridData::asAlternativeTermInformation(storedRecord(), false));
    loading.setData(TermViewGridData::fromText(true, LocaleCode("en", "US"), "bank"));
    TermInDeckStateButtonModel primary, tertiary;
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
    ASSERT_GE(titles.size(), 2);
    EXPECT_EQ(titles[0]->property("text").toString(), "Bank");
    EXPECT_EQ(titles[1]->property("text").toString(), "Banco");
    h.savePng("term_heading_modes");
}

}  // namespace
}  // namespace tavirol::test
