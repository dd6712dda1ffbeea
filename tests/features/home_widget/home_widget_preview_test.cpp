// The widget preview: items made from the widget's terms, the example words by language,
// and the rotating preview's timer rule.
#include "features/home_widget/home_widget_preview.h"
#include "platform/reduced_motion.h"
#include "support/fake_reduced_motion.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Checks the data behind the widget preview and the rule for when it rotates, with no QML loaded.
// Terms and example words both become HomeWidgetPreviewItem values, which are compared field by
// field or whole; HomeWidgetPreview then steps through such a list by index. The preview reads the
// reduced-motion pod, so the fake is put in place before the preview is made.
TEST(HomeWidgetPreviewItems, PrefixInBracketsAndEmptyTranscription) {
    const auto items = HomeWidgetPreviewItems::of(
        {{1, "Haus", "house", "das", QStringLiteral("[haʊ̯s]"), QStringLiteral("https://x/p.jpg")}, {2, "cat", "kot", "", {}, {}}});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (HomeWidgetPreviewItem{"(das) Haus", "house", QStringLiteral("[haʊ̯s]"), QStringLiteral("https://x/p.jpg")}));
    // With no prefix the word gets no brackets. An absent transcription becomes an empty string,
    // while an absent picture stays nullopt.
    EXPECT_EQ(items[1], (HomeWidgetPreviewItem{"cat", "kot", "", std::nullopt}));
}

TEST(HomeWidgetExamples, LanguagesAndFallbacks) {
    // The first language and locale choose the word, the second pair its translation. The script
    // in the locale matters: zh-Hant gives 謝謝 and zh-Hans 谢谢.
    const auto zh = HomeWidgetExamples::of(QStringLiteral("zh"), QStringLiteral("zh-Hant"), QStringLiteral("en"), QStringLiteral("en-US"));
    ASSERT_EQ(zh.size(), 3u);
    EXPECT_EQ(zh[0], (HomeWidgetPreviewItem{QString::fromUtf8("你好"), "Hello", QString::fromUtf8("[nǐ hǎo]"), std::nullopt}));
    EXPECT_EQ(zh[1].word, QString::fromUtf8("謝謝"));
    EXPECT_EQ(zh[1].translation, QStringLiteral("Thank you"));
    EXPECT_EQ(zh[2].translation, QStringLiteral("Water"));
    EXPECT_EQ(HomeWidgetExamples::of(QStringLiteral("zh"), QStringLiteral("zh-Hans"), {}, {})[1].word, QString::fromUtf8("谢谢"));
    // Unknown and absent codes fall back to English.
    const auto sv = HomeWidgetExamples::of(QStringLiteral("sv"), {}, QStringLiteral("de"), {});
    // Each side falls back on its own: the unknown sv gives an English word, while the known de
    // still gives a German translation.
    EXPECT_EQ(sv[0].word, QStringLiteral("Hello"));
    EXPECT_EQ(sv[0].translation, QStringLiteral("Hallo"));
    EXPECT_EQ(HomeWidgetExamples::of({}, {}, {}, {})[2].soundOut, QString::fromUtf8("[ˈwɔːtər]"));
}

TEST(HomeWidgetPreview, RotatesOnlyWithTwoItemsAndAnimations) {
    auto motion = std::make_shared<FakeReducedMotion>(false);
    reducedMotionPod.overrideWith(motion);
    {
        HomeWidgetPreview preview;
        preview.componentComplete();
        EXPECT_FALSE(preview.hasItem());
        EXPECT_TRUE(preview.current().isEmpty());
        preview.setPreviewItems({{"a", "1", "", {}}});
        EXPECT_FALSE(preview.rotating());
        preview.setPreviewItems({{"a", "1", "", {}}, {"b", "2", "", {}}});
        EXPECT_TRUE(preview.rotating());
        preview.advance();
        EXPECT_EQ(preview.current().value("word").toString(), QStringLiteral("b"));
        preview.advance();
        EXPECT_EQ(preview.current().value("word").toString(), QStringLiteral("a"));
        // Reduced motion stops the timer and keeps the index.
        preview.advance();
        motion->set(true);
        EXPECT_FALSE(preview.rotating());
        // The index counts on and is not wrapped: after three steps it is 3, and with two items
        // that shows the one at 3 % 2 = 1.
        EXPECT_EQ(preview.index(), 3);
        motion->set(false);
        EXPECT_TRUE(preview.rotating());
        EXPECT_EQ(preview.index(), 3);
    }
    PodRegistry::resetAll();
}

}  // namespace
}  // namespace tavirol::test
