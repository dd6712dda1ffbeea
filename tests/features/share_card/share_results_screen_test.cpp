// The share results screen: the cards offered by the data, the tabs, the captions of each
// card and the pictures of the main states.
#include "features/share_results/share_results_model.h"

#include "support/fake_short_links.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Stats source with fixed content: the screen gets whatever the test put in `data`. The const view
// makes co_return copy the field instead of moving from it, so `data` stays whole for a later
// load.
class FixedStats final : public StatsShareSource {
public:
    StatsShareData data;
    QCoro::Task<StatsShareData> load() override { co_return std::as_const(data); }
    ShareCardLanguage language() override {
        return ShareCardLanguage{LocaleCode(QStringLiteral("es"), QStringLiteral("ES")), QStringLiteral("Spanish")};
    }
};

class ShareResultsScreenTest : public TempDirTest {
protected:
    // Both pods are replaced before a test body builds its ScreenHarness, so the screen finds the
    // fixed stats and the fake links from its first load.
    void SetUp() override {
        TempDirTest::SetUp();
        statsShareDataPod.overrideWith(source);
        shortLinkServicePod.overrideWith(std::make_shared<FakeShortLinks>());
    }
    void TearDown() override {
        PodRegistry::resetAll();
        TempDirTest::TearDown();
    }
    // Searches the QObject tree under the loaded root. findChild gives null when there is no such
    // object, so use this after loading has succeeded.
    ShareResultsModel* model(ScreenHarness& h) { return h.root()->findChild<ShareResultsModel*>(); }
    // The same object that SetUp hands to the pod, so a test can still fill in `data` after SetUp
    // and before the screen loads.
    std::shared_ptr<FixedStats> source = std::make_shared<FixedStats>();
};

TEST_F(ShareResultsScreenTest, OffersTheCardsTheDataCanShow) {
    source->data.practisedCount = 3;
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/share_results/ShareResultsScreen.qml"))) << h.lastErrors().toStdString();
    // The tabs depend on data that arrives through a coroutine, so the first tab is waited for
    // instead of looked up at once.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("shareTab_my_words")) != nullptr; }));
    EXPECT_EQ(model(h)->cards(), QStringList{QStringLiteral("my_words")});
    EXPECT_EQ(h.find(QStringLiteral("shareTab_my_streak")), nullptr);

    StatsShareData rich;
    rich.practisedCount = 42;
    rich.words = {{"apple", "manzana"}, {"pear", "pera"}, {"plum", "ciruela"}};
    rich.studiedDays = 9;
    // Streak 1 differs from the 9 studied days, so the streak caption's expected count of 1 can't
    // come from the wrong field.
    rich.streak = 1;
    rich.lastWeek = {false, false, false, false, false, false, true};
    rich.week.days = {WeekDay{QDateTime::currentDateTime(), {}}};
    rich.week.days[0].words.newWords = 4;
    // Puts the new data straight into the model, without another load from the source. The list of
    // cards is expected to follow at once, with no wait.
    model(h)->setData(rich, source->language(), 1.8e12);
    EXPECT_EQ(model(h)->cards(), (QStringList{"my_words", "my_streak", "this_week"}));

    // The counts trace back to the data above: 42 practised words, a streak of 1, and 4 new words
    // on the week's single day.
    const struct {
        const char* tab;
        ShareCardSpot spot;
        const char* key;
        std::int64_t count;
        const char* file;
    } cases[] = {
        {"my_words", ShareCardSpot::myWords, "share_card.caption.my_words", 42, "WordsShareCard.qml"},
        {"my_streak", ShareCardSpot::myStreak, "share_card.caption.streak", 1, "StreakShareCard.qml"},
        {"this_week", ShareCardSpot::thisWeek, "share_card.caption.week", 4, "WeekShareCard.qml"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(h.click(QStringLiteral("shareTab_") + c.tab)) << c.tab;
        EXPECT_EQ(model(h)->selected(), c.tab);
        const auto caption = model(h)->caption();
        EXPECT_EQ(caption.spot, c.spot) << c.tab;
        EXPECT_EQ(caption.key, c.key);
        EXPECT_EQ(caption.count, c.count);
        EXPECT_TRUE(model(h)->cardFile().endsWith(c.file));
    }
    ASSERT_TRUE(h.click(QStringLiteral("shareTab_my_streak")));
    // The picture and the colours read below must be the final ones, not a step halfway through
    // the change of tab.
    ASSERT_TRUE(h.waitForAnimations());
    h.savePng(QStringLiteral("share_results_streak"));
    // The tabs in the cards' ink and paper: white on ink when chosen, ink on paper otherwise.
    for (const auto& [tab, chosen] : {std::pair{"my_streak", true}, std::pair{"my_words", false}}) {
        QQuickItem* item = h.find(QStringLiteral("shareTab_") + QString::fromLatin1(tab));
        ASSERT_TRUE(item);
        auto* label = item->findChild<QQuickItem*>(QStringLiteral("shareTabLabel"));
        ASSERT_TRUE(label);
        EXPECT_EQ(item->property("color").value<QColor>().name(), chosen ? "#161613" : "#f1ecd6") << tab;
        EXPECT_EQ(label->property("color").value<QColor>().name(), chosen ? "#ffffff" : "#161613") << tab;
        const QFont font = label->property("font").value<QFont>();
        EXPECT_EQ(font.pixelSize(), 15);
        EXPECT_EQ(font.weight(), QFont::DemiBold);
    }
    ASSERT_TRUE(h.click(QStringLiteral("shareTab_this_week")));
    h.settle();
    h.savePng(QStringLiteral("share_results_week"));
    ASSERT_TRUE(h.click(QStringLiteral("shareTab_my_words")));
    h.settle();
    h.savePng(QStringLiteral("share_results_words"));
}

}  // namespace
}  // namespace tavirol::test
