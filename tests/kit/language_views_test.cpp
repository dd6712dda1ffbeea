// The language views: which flag a locale shows (or which badge), the pair's label in the
// interface language, and on screen the hour slider's ends, the swipe-to-delete row and
// the pair's label and flags.
#include "platform/haptics.h"
#include "shared/components/language_pair_views.h"
#include "support/fake_haptics.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Follows a language tag from its text to what the user sees. The direct tests parse tags into a
// country, a badge, a pair label and a flag file, and give the bad input its own table; the screen
// tests then load the QML views and drag, tap or read them. An empty URL or a missing country
// means that there is no flag, and the views then show the badge. The slider and row tests depend
// on the order of their steps, since each drag starts where the last one left the control.
TEST(FlagChoiceTest, CountryOfALocaleAndItsBadge) {
    struct Case {
        const char* tag;
        const char* country;  // nullptr: no flag, the badge shows
        const char* badge;
    };
    // The rows pin the exceptions as well as the plain cases. Taiwan shows the Hong Kong flag
    // while Singapore and bare Chinese show CN; both Norwegian forms share NO but keep their own
    // badges; the old codes iw and DD come out as HE and DE. The last three languages have no
    // country, so the badge is all they have.
    const Case cases[] = {
        {"zh-TW", "HK", "ZH"}, {"zh-HK", "HK", "ZH"}, {"zh", "CN", "ZH"},   {"zh-CN", "CN", "ZH"},
        {"zh-SG", "CN", "ZH"}, {"pt-BR", "BR", "PT"}, {"pt", "PT", "PT"},   {"nb", "NO", "NB"},
        {"nn", "NO", "NN"},    {"de-DD", "DE", "DE"}, {"iw", "IL", "HE"},   {"en-US", "US", "EN"},
        {"en", "US", "EN"},    {"es-ES", "ES", "ES"}, {"ca", nullptr, "CA"}, {"eo", nullptr, "EO"},
        {"xx", nullptr, "XX"},
    };
    for (const Case& c : cases) {
        // Parsed from text instead of built by hand, so the handling of old codes such as iw is
        // part of what is tested.
        const LocaleCode locale = LanguagePair::localeFromCode(QString::fromUtf8(c.tag));
        const auto country = FlagChoice::countryCodeFor(locale);
        if (c.country) {
            // Compares two optionals, so a missing country is reported as a failure and never
            // dereferenced.
            EXPECT_EQ(country, std::optional<QString>(QString::fromUtf8(c.country))) << c.tag;
        } else {
            EXPECT_FALSE(country.has_value()) << c.tag;
        }
        // Checked for rows with a flag too: the badge text does not depend on whether a flag
        // exists.
        EXPECT_EQ(FlagChoice::badgeText(locale), QString::fromUtf8(c.badge)) << c.tag;
    }
}

TEST(LanguageViewsQmlTest, PairLabelAndFlagSources) {
    LanguageViewsQml views;
    EXPECT_EQ(views.pairLabel(QStringLiteral("en-US_es-ES")), QStringLiteral("English → Spanish"));
    EXPECT_EQ(views.pairLabel(QStringLiteral("es_en")), QStringLiteral("Spanish → English"));
    // Text that is not a pair gives an empty label, not an error.
    EXPECT_EQ(views.pairLabel(QStringLiteral("not a pair")), QString());
    EXPECT_EQ(views.originOf(QStringLiteral("en-US_es-ES")), QStringLiteral("en-US"));
    EXPECT_EQ(views.translationOf(QStringLiteral("en-US_es-ES")), QStringLiteral("es-ES"));
    // Compares just the end of the path, since the folder of the assets differs between machines.
    EXPECT_TRUE(views.flagSource(QStringLiteral("en-US")).toLocalFile().endsWith(QStringLiteral("flags/us.webp")));
    EXPECT_TRUE(views.flagSource(QStringLiteral("es")).toLocalFile().endsWith(QStringLiteral("flags/es.webp")));
    // Empty for another reason than the next line: Catalan has no country at all, while QQ is a
    // well-formed region without a file.
    EXPECT_TRUE(views.flagSource(QStringLiteral("ca")).isEmpty());
    EXPECT_TRUE(views.flagSource(QStringLiteral("de-QQ")).isEmpty());  // no picture shipped for QQ
    EXPECT_TRUE(views.flagSource(QString()).isEmpty());
    // Every Debian flag is shipped: the canonical region, Hong Kong for Traditional Chinese.
    EXPECT_TRUE(views.flagSource(QStringLiteral("de-DD")).toLocalFile().endsWith(QStringLiteral("flags/de.webp")));
    // The script part stands between language and region, and the region still has to be found
    // behind it.
    EXPECT_TRUE(views.flagSource(QStringLiteral("zh-Hant-TW")).toLocalFile().endsWith(QStringLiteral("flags/hk.webp")));
    EXPECT_TRUE(views.flagSource(QStringLiteral("nn")).toLocalFile().endsWith(QStringLiteral("flags/no.webp")));
}

TEST(LanguageViewsQmlTest, OnlyTwoLetterRegionsReachAFilePath) {
    LanguageViewsQml views;
    // Course codes come from the backend and sync: any other region text shows the badge.
    for (const char* tag : {"en-../x", "en-Latn-../../etc", "fr-F1", "fr-null", "fr-FRA", "fr-Ü1", "de-D/"}) {
        // In these tags the text after the language is not a region of two plain letters: it has
        // dots, slashes, digits or too many letters. An empty URL shows that no file was chosen
        // for it.
        EXPECT_TRUE(views.flagSource(QString::fromUtf8(tag)).isEmpty()) << tag;
    }
    // A region that is refused does not spoil the language: EN is still read from the front of the
    // tag.
    EXPECT_EQ(views.badgeText(QStringLiteral("en-../x")), QStringLiteral("EN"));
    for (const char* country : {"DE", "de", "HK"}) EXPECT_TRUE(FlagChoice::isPictureCountry(country)) << country;
    // Length alone does not decide: \"..\", \"D1\" and \"É1\" have two characters and are refused
    // for what they contain.
    for (const char* country : {"", "D", "DEU", "..", "D1", "null", "É1"}) EXPECT_FALSE(FlagChoice::isPictureCountry(QString::fromUtf8(country))) << country;
}

TEST(LanguageViewsQmlTest, FlagsAreDrawnTenToSeven) {
    // The height is 0.7 of the width, rounded up and not to the nearest: 28 gives 19.6 and so 20,
    // and 29 gives 20.3 and so 21. The row with 29 is the one that tells the two roundings apart.
    const std::pair<int, int> cases[] = {{28, 20}, {40, 28}, {48, 34}, {68, 48}, {20, 14}, {29, 21}};
    for (const auto& [width, height] : cases) EXPECT_EQ(FlagChoice::flagHeight(width), height) << width;
}

class LanguageViewsScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        // In place before the scene loads, so the slider reports to the fake that the test reads.
        hapticsPod.overrideWith(haptics);
    }
    std::shared_ptr<test::FakeHaptics> haptics = std::make_shared<test::FakeHaptics>();
};

TEST_F(LanguageViewsScreenTest, DailyTimeSliderReportsWholeHoursUpToItsEnds) {
    test::ScreenHarness h(QSize(390, 200));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 200
    color: Theme.colors.primary
    property var picked: []
    DailyTimeSlider {
        objectName: "slider"
        x: 16; y: 60; width: 358
        initialValue: 20
        onHourPicked: (hour) => { const p = parent.picked; p.push(hour); parent.picked = p; }
    }
}
)")) << h.lastErrors().toStdString();
    QQuickItem* slider = h.find(QStringLiteral("slider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->property("hour").toInt(), 20);
    h.savePng(QStringLiteral("daily_time_slider"));

    // Reads the list anew at each call, because it grows with every hour picked.
    auto picked = [&] { return h.root()->property("picked").toList(); };
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("dailyTimeSliderThumb"), 100, 8, 16));
    ASSERT_TRUE(h.waitFor([&] { return slider->property("hour").toInt() == 24; }));
    ASSERT_FALSE(picked().isEmpty());
    EXPECT_EQ(picked().last().toInt(), 24);
    // A drag to the right from 20 may report neither an hour below the start nor one past the
    // upper end of 24.
    for (const QVariant& v : picked()) EXPECT_TRUE(v.toInt() >= 20 && v.toInt() <= 24) << v.toInt();
    // Compares the two counts, so a haptic without a new hour fails the test, and so does a new
    // hour without a haptic.
    EXPECT_EQ(haptics->calls.size(), picked().size());  // one light haptic per change
    EXPECT_TRUE(haptics->calls.contains(QStringLiteral("light")));

    // Starts from the upper end and goes left by nearly the whole slider width of 358, far enough
    // to reach the lower end at 6.
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("dailyTimeSliderThumb"), -340, 20, 16));
    ASSERT_TRUE(h.waitFor([&] { return slider->property("hour").toInt() == 6; }));
    EXPECT_EQ(picked().last().toInt(), 6);
}

TEST_F(LanguageViewsScreenTest, SlidableRowOpensOnlyWithADeleteActionAndDeletesOnTap) {
    test::ScreenHarness h(QSize(390, 260));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 260
    color: Theme.pageBackground
    property int deleted: 0
    Column {
        y: 40; width: parent.width; spacing: 16
        SlidableWrapper {
            objectName: "deletableRow"
            width: parent.width; height: 72
            horizontalInset: 16
            deleteAction: function() { deleted++ }
            Rectangle { width: parent.width; height: 72; radius: 16; color: "white"
                Text { x: 16; anchors.verticalCenter: parent.verticalCenter; text: "casa — house"; font: Theme.texts.titleMedium.font } }
        }
        SlidableWrapper {
            objectName: "fixedRow"
            width: parent.width; height: 72
            horizontalInset: 16
            Rectangle { width: parent.width; height: 72; radius: 16; color: "white"
                Text { x: 16; anchors.verticalCenter: parent.verticalCenter; text: "perro — dog"; font: Theme.texts.titleMedium.font } }
        }
    }
}
)")) << h.lastErrors().toStdString();
    QQuickItem* deletable = h.find(QStringLiteral("deletableRow"));
    QQuickItem* fixed = h.find(QStringLiteral("fixedRow"));
    ASSERT_TRUE(deletable && fixed);

    // Gives the row without a delete action the same swipe that opens the other row below, so the
    // missing action is what makes the difference.
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("fixedRow"), -300, 10, 350));
    // Any movement has to come to rest first; the offset is then the row's final place.
    h.settle();
    EXPECT_EQ(fixed->property("offset").toDouble(), 0.0);

    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("deletableRow"), -300, 10, 350));
    // Waits for the open state, since the row may still be moving when the drag ends.
    ASSERT_TRUE(h.waitFor([&] { return deletable->property("open").toBool(); }));
    EXPECT_EQ(h.text(QStringLiteral("slidableDeleteText")), QStringLiteral("Delete"));
    h.savePng(QStringLiteral("slidable_row_open"));

    ASSERT_TRUE(h.click(QStringLiteral("slidableDeletePanel")));
    // The counter is raised by the scene's own deleteAction, so 1 means that the tap on the panel
    // reached the caller's function.
    ASSERT_TRUE(h.waitFor([&] { return h.root()->property("deleted").toInt() == 1; }));
    // The scene does not remove the row after the deletion, so the return to 0 shows that the row
    // closes by itself.
    EXPECT_TRUE(h.waitFor([&] { return deletable->property("offset").toDouble() == 0.0; }));
}

TEST_F(LanguageViewsScreenTest, PairLabelAndFlagsWithBadgesWhereNoFlagIsShipped) {
    test::ScreenHarness h(QSize(390, 240));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 240
    color: Theme.pageBackground
    Column {
        x: 24; y: 40; spacing: 20
        LanguagePairText { objectName: "pairText"; pair: "en-US_es-ES"; textFont: Theme.texts.titleMedium.font }
        LanguagePairText { objectName: "pairTextColoured"; pair: "es-ES_en-US"; textColor: Theme.colors.primary }
        LanguagePairIcons { objectName: "pairIcons"; pair: "en-US_es-ES" }
        Row {
            spacing: 12
            CountryFlagIcon { objectName: "flagCatalan"; locale: "ca" }
            CountryFlagIcon { objectName: "flagGerman"; locale: "de-QQ" }
            CountryFlagIcon { objectName: "flagUs"; locale: "en-US"; size: 48 }
        }
    }
}
)")) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("pairText")), QStringLiteral("English → Spanish"));
    EXPECT_EQ(h.text(QStringLiteral("pairTextColoured")), QStringLiteral("Spanish → English"));
    // Reads the property again at each call, so it can be polled while a flag is still being
    // decided.
    auto badge = [&](const char* name) { return h.find(QString::fromUtf8(name))->property("showsBadge").toBool(); };
    EXPECT_TRUE(h.waitFor([&] { return badge("flagGerman"); }));  // a country without a shipped picture
    EXPECT_TRUE(badge("flagCatalan"));
    EXPECT_FALSE(badge("flagUs"));
    // The names of the two flags do not appear in the scene above: they are set inside
    // LanguagePairIcons.
    EXPECT_FALSE(badge("languagePairOriginFlag"));
    EXPECT_FALSE(badge("languagePairTranslationFlag"));
    h.settle();
    h.savePng(QStringLiteral("language_pair_label"));
}

}  // namespace
}  // namespace tavirol
