/*
 * Renders widget entries offscreen in several sizes, versions and color schemes, and checks which
 * named items are visible and what they say. Each drawing goes through the model, which is given
 * an entry, and then the host, which renders it to an image that is saved as a PNG. Model and host
 * live through a whole test, so a later drawing also shows that nothing is left of the one before.
 * Checks that need no picture ask the model directly.
 */
#include "fake_app_group.h"
#include "widget_fixtures.h"
#include "widget_program_path.h"

#include "store/word_store.h"
#include "texts/widget_texts.h"
#include "views/widget_view_host.h"
#include "views/word_widget_model.h"

#include <QDir>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol::widget {
namespace {

using test::FakeAppGroup;
using test::TempGroup;

// Fixed to English, so the expected strings don't depend on the language of the machine.
const WidgetTexts& english() { return WidgetTexts::byLanguage().find(QStringLiteral("en")).value(); }

// Draws entries through the program's own render code and keeps the pictures.
class WordWidgetViewScreenTest : public ::testing::Test {
protected:
    // The files come first, so that the picture exists before any drawing. A failed ASSERT here
    // makes GoogleTest skip the test body, so no test runs on a view that didn't load.
    void SetUp() override {
        temp_.addWordFiles();
        QString errors;
        ASSERT_TRUE(host_.load(&errors)) << errors.toStdString();
    }

    // Every field is filled. Tests copy this word and clear or change one part to see what
    // disappears.
    Word hund() const {
        return Word{QStringLiteral("Hund"), QStringLiteral("dog"), QStringLiteral("der"), QStringLiteral("hʊnt"),
                    temp_.file(QStringLiteral("home_widget_pictures/p_0a1b2c3d.png")), QStringLiteral("s_0a1b2c3d.mp3")};
    }

    // Draws and saves <build>/screenshots/<name>.png; checks the picture's pixel size.
    void draw(const std::optional<Word>& word, WidgetFamily family, bool dark, int version, const QString& name) {
        model_.show({QDateTime::fromSecsSinceEpoch(0, Qt::UTC), word}, family, version, dark);
        const QImage image = host_.render();
        // Two pixels per point are expected in both directions. A failed ASSERT leaves only this
        // function, so the calling test goes on with its own checks.
        ASSERT_EQ(image.size(), WidgetFamilies::pointSize(family) * 2) << name.toStdString();
        QDir().mkpath(test::screenshotsFolder());
        ASSERT_TRUE(image.save(test::screenshotsFolder() + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG"));
    }

    // An item that isn't found counts as hidden. An item inside a hidden parent does too, since Qt
    // reports the effective visibility.
    bool shows(const char* name) const {
        QQuickItem* item = host_.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    QString textOf(const char* name) const {
        QQuickItem* item = host_.find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }

    // Each member is handed the one above it, so they must be built in this order and are torn
    // down from the host back to the folder.
    TempGroup temp_;
    FakeAppGroup group_{temp_.path()};
    WordStore store_{group_};
    WordWidgetModel model_{store_, english()};
    WidgetViewHost host_{model_};
};

TEST_F(WordWidgetViewScreenTest, SmallWithAWordShowsItsButtonsAndTheWordLine) {
    for (const bool dark : {false, true}) {
        draw(hund(), WidgetFamily::SystemSmall, dark, 17, dark ? QStringLiteral("widget_small_dark") : QStringLiteral("widget_small_light"));
        EXPECT_TRUE(shows("previousButton") && shows("nextButton") && shows("listenButton"));
        EXPECT_TRUE(shows("smallLayout"));
        EXPECT_FALSE(shows("picture"));
        // The line is rich text with a style for each part: the prefix in brackets at 14 px and
        // weight 400, the word at 22 px and weight 600.
        const QString line = textOf("wordLine");
        EXPECT_TRUE(line.contains(QStringLiteral("(der) </span>"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("font-size:14px;font-weight:400")));
        EXPECT_TRUE(line.contains(QStringLiteral("font-size:22px;font-weight:600\">Hund")));
        EXPECT_EQ(textOf("transcription"), QStringLiteral("hʊnt"));
        EXPECT_EQ(textOf("translation"), QStringLiteral("dog"));
    }
    // The loop ends with dark set, so these are the dark colors.
    EXPECT_EQ(model_.backgroundColor(), QColor(QStringLiteral("#161C33")));
    EXPECT_EQ(model_.primaryColor(), QColor(Qt::white));
}

TEST_F(WordWidgetViewScreenTest, MediumShowsThePictureWhenItLoads) {
    draw(hund(), WidgetFamily::SystemMedium, false, 17, QStringLiteral("widget_medium_picture_light"));
    EXPECT_TRUE(shows("picture"));
    EXPECT_TRUE(shows("mediumLayout"));
    Word noPicture = hund();
    noPicture.picture.reset();
    noPicture.transcription.reset();
    draw(noPicture, WidgetFamily::SystemMedium, true, 17, QStringLiteral("widget_medium_dark"));
    // The drawing before had a picture and a transcription, so both items must go away again, not
    // merely stay hidden from the start.
    EXPECT_FALSE(shows("picture"));
    EXPECT_FALSE(shows("transcription"));
    // A picture file that is no image gives no picture.
    temp_.writeFile(QStringLiteral("home_widget_pictures/p_broken.png"), "not a picture");
    Word broken = hund();
    broken.picture = QStringLiteral("p_broken.png");
    // Only the model is asked here, so nothing is drawn and the entry can do without a date.
    model_.show({QDateTime(), broken}, WidgetFamily::SystemMedium, 17, false);
    EXPECT_TRUE(model_.pictureUrl().isEmpty());
}

TEST_F(WordWidgetViewScreenTest, WithoutAWordTheEmptyStateAndNoButtons) {
    draw(std::nullopt, WidgetFamily::SystemSmall, false, 17, QStringLiteral("widget_small_empty"));
    EXPECT_FALSE(shows("previousButton") || shows("nextButton") || shows("listenButton"));
    EXPECT_EQ(textOf("emptyTitle"), QStringLiteral("Your words will show up here"));
    // The hint is left to the medium size; the small one has just the title.
    EXPECT_FALSE(shows("emptyHint"));
    draw(std::nullopt, WidgetFamily::SystemMedium, false, 17, QStringLiteral("widget_medium_empty"));
    EXPECT_TRUE(shows("emptyHint"));
    EXPECT_EQ(textOf("emptyHint"), QStringLiteral("Open Tavirol and pick a few words"));
}

TEST_F(WordWidgetViewScreenTest, AccessoriesShowTheWordWithoutButtonsOrPicture) {
    draw(hund(), WidgetFamily::AccessoryRectangular, false, 17, QStringLiteral("widget_rectangular_light"));
    EXPECT_TRUE(shows("rectangularLayout"));
    EXPECT_FALSE(shows("previousButton") || shows("listenButton") || shows("picture"));
    draw(hund(), WidgetFamily::AccessoryInline, false, 17, QStringLiteral("widget_inline_light"));
    EXPECT_EQ(textOf("inlineText"), QStringLiteral("Hund · dog"));
    model_.show({QDateTime(), std::nullopt}, WidgetFamily::AccessoryInline, 17, false);
    // With no word the inline size has a short text of its own, not the title of the empty state.
    // Its background is fully transparent.
    EXPECT_EQ(model_.inlineText(), QStringLiteral("Your words"));
    EXPECT_EQ(model_.backgroundColor().alpha(), 0);
}

TEST_F(WordWidgetViewScreenTest, OlderVersionsHaveNoButtonsAndVersionFifteenAMargin) {
    // The word and size would show buttons at version 17, so their absence here comes from the
    // version alone. Version 16 lacks them too, but already supports four sizes where 15 has two.
    draw(hund(), WidgetFamily::SystemMedium, false, 15, QStringLiteral("widget_medium_v15"));
    EXPECT_EQ(model_.margin(), 14);
    EXPECT_FALSE(model_.containerBackground());
    EXPECT_FALSE(shows("previousButton") || shows("listenButton"));
    draw(hund(), WidgetFamily::SystemSmall, false, 16, QStringLiteral("widget_small_v16"));
    EXPECT_FALSE(shows("previousButton") || shows("nextButton") || shows("listenButton"));
    EXPECT_EQ(WordWidget::supportedFamilies(15).size(), 2);
    EXPECT_EQ(WordWidget::supportedFamilies(16).size(), 4);
}

TEST_F(WordWidgetViewScreenTest, TheWordLineShrinksToSixtyPercentAndAnEmptyPrefixIsLeftOut) {
    Word plain = hund();
    // The prefix is present but empty, which is not the same as reset(). Without a special case
    // the line would start with empty brackets.
    plain.prefix = QString();
    model_.show({QDateTime(), plain}, WidgetFamily::SystemSmall, 17, false);
    EXPECT_FALSE(model_.wordLine(100).contains(QStringLiteral("(")));
    EXPECT_DOUBLE_EQ(model_.wordLineScale(138), 1.0);
    Word longWord = hund();
    longWord.text = QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitänsmützenabzeichen");
    model_.show({QDateTime(), longWord}, WidgetFamily::SystemSmall, 17, false);
    // The long word would need a smaller scale than this to fit, so the lower limit takes over.
    EXPECT_DOUBLE_EQ(model_.wordLineScale(138), WordWidgetModel::kSmallestScale);
    Word mid = hund();
    mid.text = QStringLiteral("Gemüsesuppe mit Brot");
    model_.show({QDateTime(), mid}, WidgetFamily::SystemSmall, 17, false);
    // For a text of middle length only the range is checked, from kSmallestScale to 1.0, and no
    // exact value is fixed.
    const qreal scale = model_.wordLineScale(100);
    EXPECT_LE(scale, 1.0);
    EXPECT_GE(scale, WordWidgetModel::kSmallestScale);
}

}  // namespace
}  // namespace tavirol::widget
