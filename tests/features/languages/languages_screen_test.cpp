// The flags, the interface-language screen and chip, the offer sheet and the language
// list on screen, in English.
#include "features/ui_language/ui_language_policy.h"
#include "platform/haptics.h"
#include "services/tester/tester_device.h"
#include "shared/services/languages_service/languages_service.h"
#include "support/fake_haptics.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QQuickItem>
#include <QFont>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Each test runs with a fresh FakeHaptics in hapticsPod, on top of the temporary directory that
// the base fixture sets up. A test then loads QML into a ScreenHarness, lets it settle, reads
// items by objectName and saves a picture of the result.
class LanguagesScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        // The override is in place before a test body builds its harness, so QML objects find the
        // fake from the moment they are created.
        hapticsPod.overrideWith(std::make_shared<test::FakeHaptics>());
    }
};

TEST_F(LanguagesScreenTest, FlagsBadgesCourseFlagPairIconAndChip) {
    test::ScreenHarness h(QSize(390, 420));
    // The objectName values are the handles for the lookups below. The Repeater builds them from
    // its model, so "nb" becomes "flag_nb". The load is an ASSERT because the later lines use the
    // found items directly.
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 420
    color: Theme.pageBackground
    Column {
        x: 16; y: 16; spacing: 16
        Row {
            spacing: 8
            Repeater {
                model: ["en-US", "es-ES", "de-DD", "zh-TW", "zh-SG", "pt", "nb", "iw", "ja"]
                CountryFlagIcon { required property string modelData; objectName: "flag_" + modelData; locale: modelData }
            }
        }
        Row {
            spacing: 8
            CountryFlagIcon { objectName: "badgeCatalan"; locale: "ca"; size: 48 }
            CountryFlagIcon { objectName: "badgeUnknown"; locale: "xx"; size: 48 }
            CountryFlagIcon { objectName: "badgeOddRegion"; locale: "en-../x"; size: 48 }
            CountryFlagIcon { objectName: "flag68"; locale: "fr-FR"; size: 68 }
        }
        Row {
            spacing: 24
            CourseFlagIcon { objectName: "course"; pair: "en-US_es-ES" }
            LanguagePairIcon { objectName: "pairIcon"; pair: "de-DE_fr-FR" }
            UILanguageChip { objectName: "chip" }
        }
    }
}
)")) << h.lastErrors().toStdString();
    h.settle();
    auto item = [&](const char* name) { return h.find(QString::fromUtf8(name)); };
    // These tags must resolve to a real flag: a region that no longer exists (DD), a language
    // without a region (nb) and the old code for Hebrew (iw). The model's es-ES, zh-SG, pt and ja
    // are drawn for the saved picture but not checked here.
    for (const char* name : {"flag_en-US", "flag_de-DD", "flag_zh-TW", "flag_nb", "flag_iw", "flag68"})
        EXPECT_FALSE(item(name)->property("showsBadge").toBool()) << name;
    // The badge stands in when no flag fits: a language without a region (ca), an unknown code
    // (xx), and a region part with path characters, which must not end up as a picture lookup.
    for (const char* name : {"badgeCatalan", "badgeUnknown", "badgeOddRegion"})
        EXPECT_TRUE(item(name)->property("showsBadge").toBool()) << name;
    // No size is set on this icon, so 20 is the default height. The next check shows that size is
    // not the height: 68 gives a flag 48 high.
    EXPECT_EQ(item("flag_en-US")->height(), 20);
    EXPECT_EQ(item("flag68")->height(), 48);
    EXPECT_EQ(item("course")->width(), 77);
    EXPECT_EQ(item("course")->height(), 57);
    // This name is not set in the QML above; it belongs to the smaller flag inside CourseFlagIcon.
    EXPECT_EQ(item("courseTranslationFlag")->width(), 29);
    EXPECT_EQ(h.text(QStringLiteral("uiLanguageChipName")), QStringLiteral("English"));
    h.savePng(QStringLiteral("flags_gallery"));
}

TEST_F(LanguagesScreenTest, SelectionScreenListsTheOfferedLanguages) {
    // The mark is set before the screen loads, so the offered rows are built with it already in
    // place.
    testerDevicePod().markSync();
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/ui_language/UILanguageSelectionScreen.qml"))) << h.lastErrors().toStdString();
    h.settle();
    ASSERT_NE(h.find(QStringLiteral("uiLanguageRow_es-ES")), nullptr);
    // The test chooses no language, so English is the selected row; the Spanish check proves that
    // the selection is not simply on for every row.
    EXPECT_TRUE(h.find(QStringLiteral("uiLanguageRadio_en-US"))->property("selected").toBool());
    EXPECT_FALSE(h.find(QStringLiteral("uiLanguageRadio_es-ES"))->property("selected").toBool());
    // At rest the header is 160 high and the first rows sit right under it, in the window.
    auto* header = h.find(QStringLiteral("uiLanguageHeader"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->height(), 160);
    struct Row { const char* tag; qreal top; };
    // Rows are 72 high, so the second one starts at 160 + 72 = 232. mapToScene gives window
    // coordinates, which include the list's scroll position.
    for (const Row& row : {Row{"en-US", 160}, Row{"es-ES", 160 + 72}}) {
        auto* item = h.find(QStringLiteral("uiLanguageRow_") + QString::fromUtf8(row.tag));
        ASSERT_TRUE(item) << row.tag;
        EXPECT_EQ(item->mapToScene({0, 0}).y(), row.top) << row.tag;
    }
    h.savePng(QStringLiteral("ui_language_selection"));
    // Scrolled, the header shrinks to 100 and no further.
    auto* list = h.find(QStringLiteral("uiLanguageList"));
    ASSERT_TRUE(list);
    // At rest contentY is -160, because the header's space lies above the first row. Scrolled by
    // 30 it is -130 and the header is 160 - 30 = 130 high; by 400 the difference would be
    // negative, so the minimum of 100 holds.
    for (const auto& [scrolled, height] : std::vector<std::pair<qreal, qreal>>{{30, 130}, {400, 100}}) {
        list->setProperty("contentY", -160 + scrolled);
        h.settle();
        EXPECT_EQ(header->height(), height) << scrolled;
    }
}

TEST_F(LanguagesScreenTest, OfferSheetNamesBothLanguages) {
    test::ScreenHarness h(QSize(390, 300));
    // Both names come in as initial properties, so the sheet needs no language state from the
    // test. The title is built from proposedName.
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/ui_language/UiLanguageOfferSheet.qml"),
                                 {{"currentName", "English"}, {"proposedName", "Español"}}))
        << h.lastErrors().toStdString();
    h.settle();
    EXPECT_EQ(h.text(QStringLiteral("uiLanguageOfferTitle")), QStringLiteral("Switch the app to Español?"));
    h.savePng(QStringLiteral("ui_language_offer_sheet"));
}

TEST_F(LanguagesScreenTest, OriginScreenSearches) {
    // The pod's loader is replaced by a coroutine that ignores its argument and returns the
    // bundled list, so the rows do not depend on a server. The list is sorted in place before it
    // is returned.
    learningLanguagesPod.overrideWith([](QString) -> QCoro::Task<std::vector<LearningLanguage>> {
        auto list = LanguagesService::bundledFallbackLanguages();
        LearningLanguageList::sort(list);
        co_return list;
    });
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/languages/LanguagesOriginScreen.qml"))) << h.lastErrors().toStdString();
    // The languages arrive through a coroutine, so the row may not exist right after loading; the
    // test waits for it instead of settling once.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("languageRow_es-ES")) != nullptr; }));
    // The expanded header's title in the display-medium style (32).
    auto* title = h.find(QStringLiteral("languagesTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("font").value<QFont>().pixelSize(), 32);
    EXPECT_DOUBLE_EQ(title->scale(), 1.0);
    h.type(QStringLiteral("spani"), QStringLiteral("languagesSearch"));  // the built-in list names Spanish in English only
    // Waiting for the English row to go shows that the filter has been applied. Only then does the
    // Spanish row's presence mean something, since it was also there before the search.
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("languageRow_en-US")) == nullptr; }));
    EXPECT_NE(h.find(QStringLiteral("languageRow_es-ES")), nullptr);
    ASSERT_TRUE(h.click(QStringLiteral("languageRow_es-ES")));
    auto* viewModel = h.root()->property("viewModel").value<QObject*>();
    ASSERT_TRUE(viewModel);
    EXPECT_TRUE(viewModel->property("hasChoice").toBool());
    // The button is looked up after the click has made a choice, and waited for because it may
    // appear a little later.
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("languagesNextButton")) != nullptr; }));
    h.settle();
    h.savePng(QStringLiteral("languages_origin_search"));
}

}  // namespace
}  // namespace tavirol
