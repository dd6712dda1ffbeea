// The small term views: what a saved term's tile shows under its switches, its footer and
// "more" button, the look of a pick card by state, the demonstration tile's refresh, and the
// tile and pick cards drawn.
#include "base/time/clock.h"
#include "shared/components/spaced_repetition_info.h"
#include "shared/components/term_actions_modal.h"
#include "shared/components/word_card.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Checks how saved terms become tiles and pick cards, first through functions that return plain
// values, then through QML. The same term with id 7 serves nearly every case; its flag decides
// whether linked information is attached, which separates what a tile reads from that information
// and what it reads from the term itself. The table tests need no event loop. The demonstration
// and screen tests put their own source or store into a pod first, and only then create the model
// or load the QML that relies on it.
WordRef savedTerm(bool withInformation) {
    auto w = std::make_shared<WordIsar>();
    w->id = 7;
    w->text = QStringLiteral("house");
    w->translation = QStringLiteral("Haus");
    w->exampleOfUse = QStringLiteral("The house is big.");
    w->repetitions = QStringLiteral("10");
    w->lastRepetitionDate = clockPod().now().addDays(-1);
    w->nextRepetitionDate = clockPod().now().addDays(2);
    if (withInformation) {
        TermInformation info;
        info.text = QStringLiteral("house");
        info.prefix = QStringLiteral("the");
        info.language = QStringLiteral("en");
        info.translation = QStringLiteral("Haus");
        info.translationLanguage = QStringLiteral("de");
        info.definition = QStringLiteral("A building for people to live in.");
        info.lexicalCategory = TermLexicalCategory::noun;
        w->information = info;
    }
    return w;
}

TEST(WordCardsTest, TermTileContentFollowsTheSwitches) {
    struct Case { bool showTerm, showTranslation; const char* text; const char* translation; TermViewHeadingMode mode; };
    // The heading mode follows showTerm alone: the third row shows neither text, yet still gets
    // the translation mode.
    const Case cases[] = {
        {true, true, "house", "Haus", TermViewHeadingMode::term},
        {false, true, "", "Haus", TermViewHeadingMode::translation},
        {false, false, "", "", TermViewHeadingMode::translation},
    };
    for (const auto& c : cases) {
        TermTileSwitches s;
        s.showTerm = c.showTerm;
        s.showTranslation = c.showTranslation;
        const auto content = WordCards::termTileContent(*savedTerm(true), s);
        EXPECT_EQ(content.text, QString::fromLatin1(c.text));
        // The prefix belongs to the term, so "the" disappears together with "house" when showTerm
        // is off.
        EXPECT_EQ(content.prefix, c.showTerm ? QStringLiteral("the") : QString());
        EXPECT_EQ(content.translation, QString::fromLatin1(c.translation));
        EXPECT_EQ(content.headingMode, c.mode);
        // The linked information has a definition, but showDefinition keeps its default here, so
        // the tile must leave it empty.
        EXPECT_EQ(content.definition, QString()) << "definition off";
    }
    // Without linked information: no heading texts and no audio, but the example stays.
    TermTileSwitches all;
    all.showDefinition = all.showExample = all.showAudioButton = true;
    // This term still has its own text "house" and translation "Haus". The empty headings
    // therefore show that both are read from the linked information, while the example comes from
    // the term's exampleOfUse.
    const auto bare = WordCards::termTileContent(*savedTerm(false), all);
    EXPECT_TRUE(bare.text.isEmpty());
    EXPECT_TRUE(bare.translation.isEmpty());
    EXPECT_EQ(bare.example, QStringLiteral("The house is big."));
    EXPECT_FALSE(WordCards::termTileAudio(*savedTerm(false)).has_value());
    const auto audio = WordCards::termTileAudio(*savedTerm(true));
    // Stops the test here if there is no audio, because reading second from an empty optional
    // would be undefined.
    ASSERT_TRUE(audio.has_value());
    EXPECT_EQ(audio->second, QStringLiteral("en"));
    EXPECT_EQ(WordCards::termTileContent(*savedTerm(true), all).definition, QStringLiteral("A building for people to live in."));
}

TEST(WordCardsTest, TermTileFooterAndMoreButton) {
    struct Case { bool progress, footer, withFooter, opensSheet, info; TermTileFooter want; };
    // The expected values are progress, footer and "more", in that order. A footer hides the
    // progress unless showProgressWithFooter is on, as rows three and four show. "More" needs
    // three things at once: a progress or footer row, opensTermSheet and linked information.
    const Case cases[] = {
        {true, false, false, true, true, {true, false, true}},
        {false, true, false, true, true, {false, true, true}},
        {true, true, false, true, true, {false, true, true}},     // the footer alone
        {true, true, true, true, true, {true, true, true}},       // progress above the footer
        {false, false, false, true, true, {false, false, false}},  // no footer row, so no "more"
        {true, false, false, true, false, {true, false, false}},  // no information: no "more"
        {true, false, false, false, true, {true, false, false}},
    };
    for (const auto& c : cases) {
        TermTileSwitches s;
        s.showProgress = c.progress;
        s.showProgressWithFooter = c.withFooter;
        s.opensTermSheet = c.opensSheet;
        // The inputs are printed in column order, so a failure in the third row ends with 11011
        // and can be found in the table.
        EXPECT_EQ(WordCards::termTileFooter(*savedTerm(c.info), s, c.footer), c.want)
            << c.progress << c.footer << c.withFooter << c.opensSheet << c.info;
    }
}

TEST(WordCardsTest, PickCardLookByState) {
    using B = WordPickLook::Border;
    using A = WordPickLook::AddButton;
    struct Case { WordPickState state; bool onAdd; WordPickLook want; };
    // An add action takes the border from picked and pickable cards. The fourth value is true just
    // for pickable with an add action, the fifth for have with or without one. The plain row
    // expects a default-constructed look even though an add action is given.
    const Case cases[] = {
        {WordPickState::picked, false, {true, B::primary, A::check, false, false}},
        {WordPickState::picked, true, {true, B::none, A::check, false, false}},
        {WordPickState::pickable, false, {false, B::outline, A::plus, false, false}},
        {WordPickState::pickable, true, {false, B::none, A::plus, true, false}},
        {WordPickState::have, false, {false, B::none, A::none, false, true}},
        {WordPickState::have, true, {false, B::none, A::none, false, true}},
        {WordPickState::plain, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordCards::wordPickLook(c.state, c.onAdd), c.want) << static_cast<int>(c.state) << c.onAdd;
}

struct CountingSource final : DemonstrationTermSource {
    int calls = 0;
    bool fail = false;
    QCoro::Task<WordRef> term() override {
        // Counted before the failure check, so that a request that fails is visible to the test as
        // well.
        ++calls;
        // The body is a coroutine, so the exception is held in the task and comes out where the
        // task is awaited, not at the call.
        if (fail) throw std::runtime_error("offline");
        auto w = savedTerm(true);
        // The call number becomes the date, so no two answers carry equal terms.
        w->lastRepetitionDate = Instant::fromMicros(calls);
        co_return w;
    }
};

class SpacedRepetitionDemonstrationModelTest : public test::TempDirTest {};

TEST_F(SpacedRepetitionDemonstrationModelTest, AsksOnStartAndEveryPeriodKeepingTheLastTermOnFailure) {
    auto source = std::make_shared<CountingSource>();
    // Must come before the model is created, because the model sends its first request while it is
    // being constructed.
    demonstrationTermSourcePod.overrideWith(source);
    test::ScreenHarness h;  // an event loop to wait in
    QString keyAfterFailure;
    {
        // The inner scope ends the model's life while the test still holds the source, so the
        // count can be read afterwards.
        SpacedRepetitionDemonstrationModel demo;
        // No event loop has been run since construction. The source answers without suspending, so
        // both the request and its term are already in place.
        EXPECT_EQ(source->calls, 1);
        EXPECT_TRUE(demo.hasTerm());
        EXPECT_TRUE(demo.tile()->showProgress());
        EXPECT_FALSE(demo.tile()->opensTermSheet());
        const QString first = demo.tile()->termKey();
        demo.setRefreshMs(20);
        ASSERT_TRUE(h.waitFor([&] { return source->calls >= 2; }));
        EXPECT_NE(demo.tile()->termKey(), first) << "every answer builds a new tile";
        source->fail = true;
        // Nothing runs the event loop between these lines, so the key and the count describe the
        // same moment, just before the first failing request.
        const QString beforeFailure = demo.tile()->termKey();
        const int callsBefore = source->calls;
        // Waits until a failing request has really been made; without that, an unchanged key would
        // prove nothing.
        ASSERT_TRUE(h.waitFor([&] { return source->calls > callsBefore; }));
        EXPECT_EQ(demo.tile()->termKey(), beforeFailure);
        EXPECT_TRUE(demo.hasTerm());
    }
    // Gone with its view: no more requests.
    const int callsAtEnd = source->calls;
    // The condition never holds, so the wait lasts its full 80 ms, four refresh periods of 20 ms.
    h.waitFor([] { return false; }, 80);  // a fixed wait: no request may come in it
    EXPECT_EQ(source->calls, callsAtEnd);
}

struct OneTermStore final : TermActionsStore {
    WordRef term;
    // An empty store and an unknown id both give null; the pointer is tested first, so the id is
    // never read through null.
    WordRef findTerm(std::int64_t id) const override { return term && term->id == id ? term : nullptr; }
    QCoro::Task<void> markAsLearned(WordRef) override { co_return; }
    QCoro::Task<void> markAsRevisionNeeded(WordRef) override { co_return; }
    void deleteTerm(WordRef) override {}
};

class TermTileScreenTest : public test::TempDirTest {};

TEST_F(TermTileScreenTest, TileAndPickCardsInEachState) {
    auto store = std::make_shared<OneTermStore>();
    store->term = savedTerm(true);
    // The stored term has id 7, the termId both tiles name, and it has to be in place before
    // loadQml creates them.
    termActionsStorePod.overrideWith(store);
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 844
    color: Theme.colors.surfaceContainerHighest
    Column {
        x: 16; y: 16; width: 358; spacing: 12
        TermTile {
            objectName: "tile"
            width: parent.width
            height: implicitHeight
            termId: 7
            showPartOfSpeech: true
            showDefinition: true
            showExample: true
            showAudioButton: true
            showProgress: true
            opensTermSheet: true
        }
        TermTile {
            objectName: "bareTile"
            width: parent.width
            height: implicitHeight
            termId: 7
            showTerm: false
            opensTermSheet: true
        }
        Repeater {
            model: ["plain", "pickable", "picked", "have"]
            delegate: WordPickCard {
                required property string modelData
                objectName: "pick_" + modelData
                width: 358
                height: implicitHeight
                pickState: modelData
                hasAddAction: modelData === "pickable"
                content: WordCardContentModel {
                    text: "tree"
                    translation: "Baum"
                    example: "A tree grows."
                    highlightedWord: "tree"
                }
            }
        }
    }
}
)")) << h.lastErrors().toStdString();
    // Lets running animations finish, so that the checks and the saved picture see the settled
    // screen.
    h.waitForAnimations();
    auto* tile = h.find(QStringLiteral("tile"));
    ASSERT_NE(tile, nullptr);
    // The conversion gives null when the property is missing or has another type, hence the check
    // before use.
    auto* model = tile->property("model").value<TermTileModel*>();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->audioShown());
    // Same case as the first row of the footer table: progress on, no footer, a sheet to open and
    // linked information.
    EXPECT_TRUE(model->moreShown());
    EXPECT_TRUE(model->footerProgress());
    // A tile without a footer has no "more" button, and a translation heading.
    auto* bare = h.find(QStringLiteral("bareTile"))->property("model").value<TermTileModel*>();
    // This tile does open the term sheet and its term has information, so the missing progress or
    // footer row alone removes the button.
    EXPECT_FALSE(bare->moreShown());
    EXPECT_TRUE(bare->content()->translationHeading());
    // Only the pickable card with its own add action takes taps on the plus; "have" shows the tag.
    int tappableAdds = 0;
    // Collects the tap areas of all cards together and adds one for each enabled area, so a second
    // tappable card would make the sum 2.
    for (QQuickItem* b : h.findAll(QStringLiteral("termDeckAddButtonTap")))
        tappableAdds += b->property("enabled").toBool() ? 1 : 0;
    EXPECT_EQ(tappableAdds, 1);
    EXPECT_NE(h.find(QStringLiteral("wordPickInYourWords")), nullptr);
    h.savePng(QStringLiteral("term_tiles"));
}

}  // namespace
}  // namespace tavirol
