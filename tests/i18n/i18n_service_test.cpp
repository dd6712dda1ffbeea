// The localisation layer: supported locales from the source table's header, tables
// back-filled from English, the start locale, switching and keeping the locale, and the
// translation shortcuts.
#include "services/i18n/i18n_service.h"
#include "platform/key_value_store.h"
#include "support/fake_key_value_store.h"
#include "support/qt_printers.h"
#include "support/temp_dir_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::FakeKeyValueStore;

// Assets held in memory, by path relative to the assets folder.
EmptyFallbackAssetLoader::AssetReader assets(QHash<QString, QByteArray> files) {
    // The returned reader owns the files, so it outlives the caller's map. A missing path gives no
    // value, which differs from a file that is empty.
    return [files = std::move(files)](const QString& path) -> std::optional<QByteArray> {
        if (!files.contains(path)) return std::nullopt;
        return files.value(path);
    };
}

// Turns locales into tags, so that lists compare in order and print readably on failure.
QStringList tags(const std::vector<UiLocale>& locales) {
    QStringList out;
    for (const auto& l : locales) out << l.tag();
    return out;
}

// Each test logs into its own folder.
class I18nServiceTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Must happen before a test builds its service, which saves its locale in this store.
        keyValueStorePod.overrideWith(store);
    }
    // Shared by all services of one test; a second service therefore finds what the first one
    // saved.
    std::shared_ptr<FakeKeyValueStore> store = std::make_shared<FakeKeyValueStore>();
    // Tests may change these before building a service; assets() takes a copy, so later changes do
    // not reach it. The German table lacks "only" and has one placeholder fewer, which the
    // fallback checks use.
    QHash<QString, QByteArray> files{
        {"translations/source.csv", "key,en-US,de-DE\nx,y,z\n"},
        {"translations/en-US.json", R"({"greet": "Hello {}, you have {} cards", "only": {"en": "English"}})"},
        {"translations/de-DE.json", R"({"greet": "Hallo {}"})"},
    };
};

TEST_F(I18nServiceTest, SupportedLocalesComeFromTheHeaderInItsOrder) {
    // The first cell is skipped whatever its name. Quotes and surrounding spaces are dropped, and
    // the header may end with "\n", "\r\n" or the end of the text.
    struct Case {
        const char* csv;
        QStringList expected;
    } cases[] = {
        {"key,en-US,\"es-ES\",fr-FR\nhome.title,Home,Inicio,Accueil\n", {"en-US", "es-ES", "fr-FR"}},
        {"name , de-DE ,en-US\r\nx,y,z", {"de-DE", "en-US"}},
        {"only-header,\"pt-BR\"", {"pt-BR"}},
    };
    for (const auto& c : cases) EXPECT_EQ(tags(i18n::parseSupportedLocales(QString::fromUtf8(c.csv))), c.expected) << c.csv;
}

TEST_F(I18nServiceTest, MalformedHeaderCellsFailWithTheCells) {
    // The message lists the failing cells alone, joined by ", " and written as they stand in the
    // header. In "key,eng-US,en-US" just "eng-US" is named.
    struct Case {
        const char* csv;
        const char* failing;
    } cases[] = {
        {"key,en-US,pt-br", "pt-br"},
        {"key,eng-US,en-US", "eng-US"},
        {"key,en_US,\"\"es-ES\"\"", "en_US, \"\"es-ES\"\""},
        {"key,EN-us", "EN-us"},
    };
    for (const auto& c : cases) {
        try {
            i18n::parseSupportedLocales(QString::fromUtf8(c.csv));
            // Reached only if nothing was thrown; it records the failure and lets the other cases
            // run.
            ADD_FAILURE() << "accepted " << c.csv;
        } catch (const I18nError& e) {
            EXPECT_EQ(e.detail(), QStringLiteral("At least one of locales in source.csv has incorrect pattern: ") +
                                      QString::fromUtf8(c.failing));
        }
    }
}

// The English table sets which keys exist and the other locale's texts win where they are present
// and not empty. The merge goes down through nested objects, so one missing leaf does not replace
// its whole group.
TEST(EmptyFallbackAssetLoaderTest, GapsOfOtherLocalesTakeTheEnglishText) {
    const EmptyFallbackAssetLoader loader(assets({
        {"translations/en-US.json",
         R"({"home_page": {"pageTitle": "Home", "count": 3},
             "common": {"actions": {"next": "Next", "back": "Back"}},
             "deep": {"leaf": "English leaf"}})"},
        {"translations/es-ES.json",
         R"({"home_page": {"onlySpanish": "Solo"},
             "common": {"actions": {"next": "", "back": "Atrás"}},
             "deep": "not an object"})"},
    }));
    const Json es = loader.load(QStringLiteral("translations"), UiLocale::fromTag(QStringLiteral("es-ES")));
    EXPECT_EQ(es["home_page"]["pageTitle"], "Home");             // missing key
    EXPECT_EQ(es["common"]["actions"]["next"], "Next");          // empty text
    EXPECT_EQ(es["common"]["actions"]["back"], "Atrás");         // never replaced
    EXPECT_EQ(es["home_page"]["onlySpanish"], "Solo");           // only Spanish has it
    EXPECT_EQ(es["home_page"]["count"], "");                     // English number: empty text
    EXPECT_EQ(es["deep"]["leaf"], "English leaf");               // a text in place of an object

    // English itself is returned as it is, number and all.
    const Json en = loader.load(QStringLiteral("translations"), i18n::kDefaultLocale);
    EXPECT_EQ(en["home_page"]["count"], 3);
    EXPECT_FALSE(en["home_page"].contains("onlySpanish"));
}

TEST(EmptyFallbackAssetLoaderTest, MissingOrBrokenTablesReadAsEmpty) {
    // One text that is no JSON at all, and two that are valid JSON but not an object. All must act
    // like a missing table, leaving just the English texts.
    for (const QByteArray& broken : {QByteArray("{not json"), QByteArray("[1, 2]"), QByteArray("\"text\"")}) {
        const EmptyFallbackAssetLoader loader(assets({
            {"translations/en-US.json", R"({"a": {"b": "English"}})"},
            {"translations/de-DE.json", broken},
        }));
        const Json de = loader.load({}, UiLocale::fromTag(QStringLiteral("de-DE")));
        EXPECT_EQ(de, Json::parse(R"({"a": {"b": "English"}})")) << broken.constData();
        EXPECT_EQ(loader.load({}, UiLocale::fromTag(QStringLiteral("fr-FR"))), de);  // no table at all
    }
    const EmptyFallbackAssetLoader nothing(assets({}));
    // With no English to fall back on, the result is an empty object and not null, so lookups can
    // still treat it as a table.
    EXPECT_EQ(nothing.load({}, UiLocale::fromTag(QStringLiteral("de-DE"))), Json::object());
}

TEST_F(I18nServiceTest, StartLocaleMatchesTheSavedOneByLanguageAndRegion) {
    // The order matters: pt-BR stands before pt-PT, so a bare "pt" or an unsupported region of
    // Portuguese resolves to pt-BR.
    const std::vector<UiLocale> supported{UiLocale::fromTag("en-US"), UiLocale::fromTag("pt-BR"),
                                          UiLocale::fromTag("pt-PT"), UiLocale::fromTag("he-IL")};
    // The exact tag is preferred, then the first locale of the same language, then en-US. A saved
    // value that is absent or empty also starts in en-US.
    struct Case {
        std::optional<QString> saved;
        const char* expected;
    } cases[] = {
        {std::nullopt, "en-US"},
        {QString(), "en-US"},
        {QStringLiteral("pt-PT"), "pt-PT"},
        {QStringLiteral("pt"), "pt-BR"},      // no region: the first of the language
        {QStringLiteral("pt-AO"), "pt-BR"},   // another region: the first of the language
        {QStringLiteral("iw-IL"), "he-IL"},   // the deprecated code of the same language
        {QStringLiteral("ja-JP"), "en-US"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(i18n::startLocale(supported, c.saved).tag(), QString::fromUtf8(c.expected))
            << c.saved.value_or(QStringLiteral("<none>")).toStdString();
}

// Follows one service from construction through a switch and a refusal, then starts a second one
// on the same store.
TEST_F(I18nServiceTest, SwitchingLoadsTheTableSavesTheLocaleAndNotifies) {
    I18nService service(assets(files));
    // Until initSync reads the source table, English alone is supported, and its texts can already
    // be read.
    EXPECT_EQ(tags(service.supportedLocales()), QStringList{"en-US"});  // before init
    EXPECT_EQ(service.translate("only.en"), "English");                 // English from the start
    service.initSync();
    EXPECT_EQ(tags(service.supportedLocales()), (QStringList{"en-US", "de-DE"}));
    EXPECT_EQ(service.currentLocale().tag(), "en-US");

    QSignalSpy changed(&service, &I18nService::localeChanged);
    ASSERT_TRUE(service.setLocale(UiLocale::fromTag("de-DE")));
    EXPECT_EQ(changed.count(), 1);
    // The German text has one placeholder, so the second argument is left out without an error.
    EXPECT_EQ(service.translate("greet", {"Ana", "3"}), "Hallo Ana");
    // The German table lacks this key, so it shows the English text filled in when the table was
    // loaded.
    EXPECT_EQ(service.translate("only.en"), "English");
    // The tag is written by the switch itself; the service started below depends on it.
    EXPECT_EQ(store->values.value(i18n::kSavedLocaleKey).toString(), "de-DE");

    // unsupported: refused, nothing changes
    EXPECT_FALSE(service.setLocale(UiLocale::fromTag("fr-FR")));
    // A refused locale must not notify, or listeners would refresh for nothing.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(service.currentLocale().tag(), "de-DE");

    // the next launch starts in the saved locale
    I18nService next(assets(files));
    // The second service has no link to the first but the store, so the German start can come from
    // the saved tag alone.
    next.initSync();
    EXPECT_EQ(next.currentLocale().tag(), "de-DE");
}

TEST_F(I18nServiceTest, TranslationFillsArgumentsInOrderAndGivesBackUnknownKeys) {
    I18nService service(assets(files));
    service.initSync();
    EXPECT_EQ(service.translate("greet", {"Ana", "3"}), "Hello Ana, you have 3 cards");
    // The template is filled in one pass: the inserted "{}" is not searched again, and the second
    // placeholder stays as there is no argument for it.
    EXPECT_EQ(service.translate("greet", {"{}"}), "Hello {}, you have {} cards");  // an argument is not a placeholder
    EXPECT_EQ(service.translate("greet", {"Ana"}), "Hello Ana, you have {} cards");
    // Arguments beyond the placeholders are dropped, and missing ones leave their "{}" in the
    // text.
    EXPECT_EQ(service.translate("greet", {"a", "b", "c"}), "Hello a, you have b cards");
    // An unknown key comes back as itself, so a gap shows on the screen as the key and not as a
    // blank.
    EXPECT_EQ(service.translate("no.such.key"), "no.such.key");
    EXPECT_EQ(service.translate("only"), "only");  // an object is no text
    EXPECT_FALSE(service.hasKey("no.such.key"));
}

TEST_F(I18nServiceTest, PluralFormsFollowTheLocaleRulesWithZeroAndOtherAsFallbacks) {
    // The tables are replaced before the service is built, since it works on the copy that
    // assets() takes.
    files["translations/en-US.json"] =
        R"({"days": {"zero": "no days", "one": "{} day", "other": "{} days"}, "words": {"other": "{} words"},
            "plain": "just {}"})";
    files["translations/source.csv"] = "key,en-US,pl-PL\nx,y,z\n";
    // The "[few]" mark is needed because the Polish word is the same in "few" and "many". There is
    // no "zero" form here, which the last Polish case relies on.
    files["translations/pl-PL.json"] =
        R"({"days": {"one": "{} dzień", "few": "{} dni [few]", "many": "{} dni", "other": "{} dnia"}})";
    I18nService service(assets(files));
    service.initSync();
    struct Case {
        const char* key;
        double count;
        const char* expected;
    };
    // At 0 the "zero" form wins although the English rule names "other". "words" has no "one", so
    // 1 falls back to "other" and reads "1 words". A plain text is used for any count, and an
    // unknown key comes back.
    for (const Case& c : {Case{"days", 0, "no days"}, Case{"days", 1, "1 day"}, Case{"days", 2, "2 days"},
                          Case{"words", 1, "1 words"}, Case{"plain", 3, "just 3"}, Case{"none", 1, "none"}}) {
        // The count picks the form and the argument fills it; the number is passed twice because
        // neither is derived from the other.
        EXPECT_EQ(service.translatePlural(c.key, c.count, {QString::number(c.count)}), c.expected) << c.key << c.count;
    }
    EXPECT_TRUE(service.hasKey("days")) << "a key with plural forms is a key";
    ASSERT_TRUE(service.setLocale(UiLocale::fromTag("pl-PL")));
    // 1 reads "one", 3 "few" and 5 "many". At 0 the text is "no days": the Polish table has no
    // "zero", so the English one was filled in when it was loaded, and it goes before "many".
    for (const Case& c : {Case{"days", 1, "1 dzień"}, Case{"days", 3, "3 dni [few]"}, Case{"days", 5, "5 dni"},
                          Case{"days", 0, "no days"}}) {
        EXPECT_EQ(service.translatePlural(c.key, c.count, {QString::number(c.count)}), c.expected) << c.count;
    }
}

TEST_F(I18nServiceTest, InitFailsOnAMissingOrMalformedSourceTable) {
    files.remove("translations/source.csv");
    I18nService missing(assets(files));
    // A missing source table is an error, unlike a missing translation table, because without its
    // header the supported locales are unknown.
    EXPECT_THROW(missing.initSync(), I18nError);

    // The lower-case region makes the header malformed, though the table itself is present.
    files.insert("translations/source.csv", "key,en-US,de-de\n");
    I18nService malformed(assets(files));
    EXPECT_THROW(malformed.initSync(), I18nError);
    // A failed start leaves the list as it was after construction, so the service can still serve
    // English.
    EXPECT_EQ(tags(malformed.supportedLocales()), QStringList{"en-US"});
}

// The saved locale is a convenience: an unreadable store means starting in English, and a failed
// write still lets the switch go through for this run.
TEST_F(I18nServiceTest, AStoreThatFailsNeitherStopsStartNorSwitching) {
    store->failReads = true;
    store->failWrites = true;
    I18nService service(assets(files));
    EXPECT_NO_THROW(service.initSync());
    EXPECT_EQ(service.currentLocale().tag(), "en-US");
    // True although nothing could be saved: the result tells whether the locale is supported and
    // loaded, not whether it was kept.
    EXPECT_TRUE(service.setLocale(UiLocale::fromTag("de-DE")));
    EXPECT_EQ(service.translate("greet", {"Ana"}), "Hallo Ana");
}

TEST(LocaleContextExtensionTest, ShortcutsBuildTheirKeys) {
    // This translator gives back the key itself, so the expected values are the keys the shortcuts
    // build.
    const KeyUiTranslator keys;
    using namespace LocaleContextExtension;
    EXPECT_EQ(tLangName(keys, "pt"), "languages_pages.languageNames.pt");
    // Weekdays count from 1 for Monday to 7 for Sunday.
    EXPECT_EQ(trWeekName(keys, 1), "durations.weekNameShort.monday");
    EXPECT_EQ(trWeekName(keys, 7), "durations.weekNameShort.sunday");
    EXPECT_EQ(tWordListSortBy(keys, "alphabet"), "word_list_page.sortBy.alphabet");
    EXPECT_EQ(tRecordingSortBy(keys, "date"), "recordings_page.recordingsSortPanel.sortBy.date");
    EXPECT_EQ(tAudioWordListSortBy(keys, "name"), "recordings_page.wordListSortPanel.sortBy.name");
    // The numbers just outside 1 to 7, and a negative one, must throw with the number in the
    // message and not build a key.
    for (int bad : {0, 8, -1}) {
        try {
            trWeekName(keys, bad);
            ADD_FAILURE() << bad;
        } catch (const I18nError& e) {
            EXPECT_EQ(e.detail(), QStringLiteral("Invalid week number: ") + QString::number(bad));
        }
    }
}

}  // namespace
}  // namespace tavirol
