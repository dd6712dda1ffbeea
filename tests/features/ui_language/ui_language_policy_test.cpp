// The interface-language policy: the offer, matching, the start-up return to English, the
// one automatic choice for a new installation and the one offer at a time.
#include "features/ui_language/ui_language_offer_sheet.h"
#include "features/ui_language/ui_language_policy.h"
#include "features/ui_language/ui_language_views.h"
#include "base/session/current_user.h"
#include "platform/key_value_store.h"
#include "services/firebase/remote_config.h"
#include "services/tester/tester_device.h"
#include "support/fake_client_environment.h"
#include "support/fake_key_value_store.h"
#include "support/fake_remote_config_source.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QCoroTimer>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::runTask;

QStringList tags(const std::vector<UiLanguage>& list) {
    QStringList out;
    for (const auto& l : list) out << l.locale.tag();
    return out;
}

// Records the offers it is asked to show and answers them as told.
class ScriptedOfferSheet final : public UiLanguageOfferSheet {
public:
    bool answer = true;
    bool holdOpen = false;  // waits until released
    bool released = false;
    std::vector<std::pair<QString, QString>> shown;  // (current, proposed) names
    // The names are recorded before any waiting, so a test can count the sheets opened while one
    // is still held. The languages are taken by value and stay valid in the coroutine across its
    // suspensions.
    QCoro::Task<bool> open(ViewContext, UiLanguage current, UiLanguage proposed) override {
        shown.emplace_back(current.name, proposed.name);
        // Each 5 ms timer gives control back to the event loop, which lets the test set the
        // release flag while the sheet is open.
        while (holdOpen && !released) {
            QTimer t;
            t.setSingleShot(true);
            t.start(5);
            co_await t;
        }
        co_return std::as_const(answer);
    }
};

// The policy and the translation service are the real ones; storage, remote configuration and
// device locale are fakes that a test changes through the shared pointers below.
class UiLanguagePolicyTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        // The bindings are replaced before the policy is fetched at the end of the set-up, so that
        // it works with the fakes from its first use.
        keyValueStorePod.overrideWith(store);
        remoteConfigSourcePod.overrideWith(remote);
        deviceContextSourcePod.overrideWith(device);
        testerDevicePod.overrideWith(tester);
        // The translation table is only a header with one column for each language tag, and every
        // JSON asset is an empty object. That is enough for the tests to switch to any language
        // without real texts.
        QString header = QStringLiteral("key");
        for (const auto& l : UiLanguages::all()) header += QStringLiteral(",") + l.locale.tag();
        i18n = std::make_shared<I18nService>([header](const QString& path) -> std::optional<QByteArray> {
            if (path.endsWith(QStringLiteral("source.csv"))) return header.toUtf8() + "\n";
            if (path.endsWith(QStringLiteral(".json"))) return QByteArray("{}");
            return std::nullopt;
        });
        i18n->initSync();
        i18nServicePod.overrideWith(i18n);
        policy = uiLanguagePolicyPod.get();
        // A short limit keeps the test in which remote configuration never becomes ready fast.
        policy->remoteConfigWait = std::chrono::milliseconds(60);
    }
    // Only adds values: false leaves the switch unset instead of writing "false", and nothing from
    // an earlier call is cleared. The values go in before init() runs.
    void configure(bool selectionEnabled, const std::string& disabled = {}) {
        if (selectionEnabled) remote->values["ui_language_selection_enabled"] = "true";
        if (!disabled.empty()) remote->values["ui_languages_disabled"] = disabled;
        runTask(remoteConfigPod().init());
    }
    // Changes the interface directly, without the policy, so no source is stored.
    void interfaceIn(const char* tag) { ASSERT_TRUE(i18n->setLocale(UiLocale::fromTag(tag))); }
    QString current() const { return i18n->currentLocale().tag(); }
    void signIn() { currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("u1")}); }

    std::shared_ptr<test::FakeKeyValueStore> store = std::make_shared<test::FakeKeyValueStore>();
    std::shared_ptr<test::FakeRemoteConfigSource> remote = std::make_shared<test::FakeRemoteConfigSource>();
    std::shared_ptr<test::FakeDeviceContextSource> device = std::make_shared<test::FakeDeviceContextSource>();
    std::shared_ptr<TesterDevice> tester = std::make_shared<TesterDevice>();
    std::shared_ptr<I18nService> i18n;
    std::shared_ptr<UiLanguagePolicy> policy;
    // Stands for a view that is still alive. A ViewContext built without it plays the view that is
    // gone.
    QObject view;
};

TEST_F(UiLanguagePolicyTest, DisabledLanguagesLeaveTheOfferButEnglishStays) {
    // Counts are out of the 24 languages offered when nothing is disabled. "ja, ko_KR, NO" takes
    // away three and leaves 21, so spaces, underscores and letter case do not matter. Entries work
    // by language: de-AT removes de-DE, and zh-Hant removes zh-CN although matching keeps those
    // two apart.
    struct Case {
        const char* disabled;
        std::size_t count;
        std::vector<const char*> absent;
    } cases[] = {
        {"ja, ko_KR, NO", 21, {"ja-JP", "ko-KR", "nb-NO"}},
        {"", 24, {}},
        {" en , en-GB,,", 24, {}},
        {"de-AT,iw,nn", 22, {"de-DE", "nb-NO"}},  // nn is read as nb; Hebrew is not offered
        {"zh-Hant", 23, {"zh-CN"}},
    };
    for (const auto& c : cases) {
        const auto offered = UiLanguagePolicy::offeredWithout(c.disabled);
        EXPECT_EQ(offered.size(), c.count) << c.disabled;
        // English comes first whatever is disabled, even when the list names it; " en , en-GB,,"
        // removes nothing, and its empty entries are skipped.
        EXPECT_EQ(offered.front().locale.tag(), "en-US") << c.disabled;
        for (const char* tag : c.absent) EXPECT_FALSE(tags(offered).contains(tag)) << c.disabled << " keeps " << tag;
    }
    // Order is kept: the 21 left of the first case.
    EXPECT_EQ(tags(UiLanguagePolicy::offeredWithout("ja, ko_KR, NO")).mid(0, 4), (QStringList{"en-US", "es-ES", "fr-FR", "de-DE"}));
}

TEST_F(UiLanguagePolicyTest, TestersGetEveryLanguageAndTheChoice) {
    // With the choice switched off the list is still worked out: 24 less German and French is 22.
    configure(false, "de,fr");
    EXPECT_FALSE(policy->isEnabled());
    EXPECT_EQ(policy->offered().size(), 22u);
    // The tester mark overrides both remote values at once, the switch and the disabled list.
    tester->markSync();
    EXPECT_TRUE(policy->isEnabled());
    EXPECT_EQ(policy->offered().size(), 24u);
}

TEST_F(UiLanguagePolicyTest, MatchingALocaleToAnOfferedLanguage) {
    const auto all = UiLanguages::all();
    // A region that is not offered falls back to the language's offered one, as pt-PT does to
    // pt-BR. Chinese is the exception: the Hant script or the regions TW, HK and MO give no match,
    // because the only Chinese offered is zh-CN.
    const std::pair<const char*, const char*> cases[] = {
        {"zh-CN", "zh-CN"}, {"zh-SG", "zh-CN"}, {"zh", "zh-CN"},      {"zh-Hant-TW", nullptr}, {"zh-Hant", nullptr},
        {"zh-TW", nullptr}, {"zh-HK", nullptr}, {"zh-MO", nullptr},   {"pt-PT", "pt-BR"},      {"nn-NO", "nb-NO"},
        {"no", "nb-NO"},    {"nb", "nb-NO"},    {"en-GB", "en-US"},   {"iw-IL", nullptr},      {"mo", "ro-RO"},
        {"xx-YY", nullptr}, {"JA", "ja-JP"},
    };
    for (const auto& [tag, expected] : cases) {
        const auto m = UiLanguagePolicy::match(UiLocale::fromTag(tag), all);
        if (expected) {
            ASSERT_TRUE(m.has_value()) << tag;
            EXPECT_EQ(m->locale.tag(), expected) << tag;
        } else {
            EXPECT_FALSE(m.has_value()) << tag << " matched " << m->locale.tag().toStdString();
        }
    }
    // Matching looks only in the list it is given, so German finds nothing once it has been taken
    // out.
    EXPECT_FALSE(UiLanguagePolicy::match(UiLocale::fromTag("de-DE"), UiLanguagePolicy::offeredWithout("de")).has_value());
    EXPECT_EQ(UiLanguagePolicy::forLocale(UiLocale::fromTag("de-DE"))->name, "Deutsch");
    // Unlike match(), this lookup needs the exact tag and does not fall back from de-AT to de-DE.
    EXPECT_FALSE(UiLanguagePolicy::forLocale(UiLocale::fromTag("de-AT")).has_value());
}

TEST_F(UiLanguagePolicyTest, EnforceBringsUnofferedLanguagesBackToEnglish) {
    // A language goes back to English when it is disabled or when selection is off, unless the
    // stored source is "debug". The same locale and settings with another source make up the
    // paired rows.
    struct Case {
        const char* name;
        bool enabled;
        const char* disabled;
        const char* locale;
        const char* source;  // nullptr: none stored
        const char* expected;
    } cases[] = {
        {"disabled language, user source", true, "de", "de-DE", "user", "en-US"},
        {"disabled language, debug source", true, "de", "de-DE", "debug", "de-DE"},
        {"selection off", false, "", "fr-FR", "auto", "en-US"},
        {"selection off, debug", false, "", "fr-FR", "debug", "fr-FR"},
        {"offered", true, "de", "fr-FR", "user", "fr-FR"},
        {"english", false, "", "en-US", nullptr, "en-US"},
    };
    for (const auto& c : cases) {
        // Both stores are emptied for each row, since a switch or source left from the row before
        // would change the result.
        remote->values.clear();
        store->values.clear();
        if (c.enabled) remote->values["ui_language_selection_enabled"] = "true";
        if (*c.disabled) remote->values["ui_languages_disabled"] = c.disabled;
        if (c.source) store->setString(kUiLanguageSourceKey, c.source);
        interfaceIn(c.locale);
        runTask(policy->enforce(&view));
        EXPECT_EQ(current(), c.expected) << c.name;
        // The return to English changes the language only; the stored source stays as it was,
        // present or absent.
        EXPECT_EQ(store->getString(kUiLanguageSourceKey), c.source ? std::optional<QString>(c.source) : std::nullopt) << c.name;
    }
    EXPECT_TRUE(test::logText().contains("Interface language de-DE is not offered; using English"));
}

TEST_F(UiLanguagePolicyTest, EnforceMarksTheAutomaticChoiceDoneForASignedInUserAndSparesAGoneView) {
    configure(true, "de");
    interfaceIn("de-DE");
    signIn();
    // German is disabled, so a live view would be brought back to English as in the test above.
    // With the view gone the language stays, but the mark for the signed-in user is still written.
    runTask(policy->enforce(ViewContext()));
    EXPECT_EQ(store->getBool(kUiLanguageAutoSelectDoneKey), true);
    EXPECT_EQ(current(), "de-DE");
}

TEST_F(UiLanguagePolicyTest, AutomaticChoiceForANewInstallation) {
    configure(true);
    // The parts are language, script and region; the empty script gives ja-JP.
    device->locale = {"ja", {}, "JP"};
    runTask(policy->autoSelectForNewUser(&view));
    EXPECT_EQ(current(), "ja-JP");
    EXPECT_EQ(policy->source(), UiLanguageSource::autoSelected);
    EXPECT_TRUE(test::logText().contains("Interface language ja-JP (auto)"));
    // A second launch with another device language changes nothing.
    device->locale = {"fr", {}, "FR"};
    // French is offered too, so only what the first call stored holds this one back.
    runTask(policy->autoSelectForNewUser(&view));
    EXPECT_EQ(current(), "ja-JP");
}

// In each of these rows the interface stays English and the one choice is still used up, so a
// later launch does not try again. That covers a signed-in user, a view that is gone, a source
// already stored and a device in Traditional Chinese.
TEST_F(UiLanguagePolicyTest, AutomaticChoiceStops) {
    struct Case {
        const char* name;
        LocaleParts device;
        bool signedIn;
        bool viewGone;
        const char* storedSource;
        bool marksDone;
    } cases[] = {
        {"signed in", {"ja", {}, "JP"}, true, false, nullptr, true},
        {"view gone", {"ja", {}, "JP"}, false, true, nullptr, true},
        {"source already stored", {"ja", {}, "JP"}, false, false, "user", true},
        {"traditional chinese", {"zh", "Hant", "TW"}, false, false, nullptr, true},
        {"hong kong", {"zh", {}, "HK"}, false, false, nullptr, true},
    };
    for (const auto& c : cases) {
        // Undoes the row before: its done mark, its stored source and its signed-in user would
        // each stop the choice on their own.
        store->values.clear();
        currentUserPod().signOut();
        interfaceIn("en-US");
        configure(true);
        device->locale = c.device;
        if (c.signedIn) signIn();
        if (c.storedSource) store->setString(kUiLanguageSourceKey, c.storedSource);
        runTask(policy->autoSelectForNewUser(c.viewGone ? ViewContext() : ViewContext(&view)));
        EXPECT_EQ(current(), "en-US") << c.name;
        EXPECT_EQ(store->getBool(kUiLanguageAutoSelectDoneKey).value_or(false), c.marksDone) << c.name;
    }
    // The counterpart to the rows above: these device locales do switch. Chinese from Singapore
    // becomes zh-CN, while Hong Kong stayed English.
    const std::pair<LocaleParts, const char*> switches[] = {
        {{"nn", {}, "NO"}, "nb-NO"}, {{"no", {}, {}}, "nb-NO"}, {{"zh", {}, "SG"}, "zh-CN"}, {{"zh", {}, "CN"}, "zh-CN"}};
    for (const auto& [locale, expected] : switches) {
        // Removes the done mark of the previous locale; with it in place only the first one would
        // switch.
        store->values.clear();
        interfaceIn("en-US");
        device->locale = locale;
        runTask(policy->autoSelectForNewUser(&view));
        EXPECT_EQ(current(), expected) << locale.languageCode.toStdString();
    }
}

TEST_F(UiLanguagePolicyTest, AutomaticChoiceWaitsForRemoteConfigurationAtMostTheLimit) {
    // Remote configuration never becomes ready: the choice goes on after the limit, with
    // selection off (the remote switch is unset), and so marks nothing.
    device->locale = {"ja", {}, "JP"};
    QElapsedTimer t;
    t.start();
    runTask(policy->autoSelectForNewUser(&view));
    // The bound lies a little under the 60 ms limit to leave room for timer rounding; the upper
    // one only shows that the wait ends.
    EXPECT_GE(t.elapsed(), 50);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(current(), "en-US");
    // With no mark written the choice is still open, and the tester's call below depends on that,
    // as it uses the same store.
    EXPECT_FALSE(store->contains(kUiLanguageAutoSelectDoneKey));
    // A tester goes on after the limit and chooses.
    tester->markSync();
    runTask(policy->autoSelectForNewUser(&view));
    EXPECT_EQ(current(), "ja-JP");
}

TEST_F(UiLanguagePolicyTest, ResetForgetsTheOneTimeChoices) {
    store->setBool(kUiLanguageAutoSelectDoneKey, true);
    store->setString(kUiLanguageSourceKey, "debug");
    runTask(policy->resetOneTimeChoices());
    EXPECT_FALSE(store->contains(kUiLanguageAutoSelectDoneKey));
    EXPECT_EQ(policy->source(), std::nullopt);
    // Stored text that names no known source reads as none, the same as a missing key.
    store->setString(kUiLanguageSourceKey, "sideways");
    EXPECT_EQ(policy->source(), std::nullopt);
}

class UiLanguageOfferSheetTest : public UiLanguagePolicyTest {
protected:
    // The base set-up comes first because it installs the stores that configure() fills; the
    // scripted sheet then replaces the real one, with selection switched on.
    void SetUp() override {
        UiLanguagePolicyTest::SetUp();
        uiLanguageOfferSheetPod.overrideWith(sheet);
        configure(true);
    }
    // Goes through the shared offer logic, which decides whether the scripted open() is called at
    // all, and waits for the answer.
    std::optional<UiLanguage> offer(const char* proposed) {
        return runTask(sheet->offerSwitchTo(&view, UiLocale::fromTag(proposed)));
    }
    std::shared_ptr<ScriptedOfferSheet> sheet = std::make_shared<ScriptedOfferSheet>();
};

TEST_F(UiLanguageOfferSheetTest, OffersAnotherOfferedLanguageOnly) {
    // None of these gets as far as the sheet. Both English tags lead to the language already in
    // use, zh-TW has no offered match and xx is unknown.
    const std::pair<const char*, bool> cases[] = {{"en-US", false}, {"en-GB", false}, {"zh-TW", false}, {"xx", false}};
    for (const auto& [proposed, offered] : cases) EXPECT_EQ(offer(proposed).has_value(), offered) << proposed;
    EXPECT_TRUE(sheet->shown.empty());

    // A declined offer leaves both the language and the stored source untouched.
    sheet->answer = false;
    EXPECT_FALSE(offer("es-ES").has_value());
    EXPECT_EQ(current(), "en-US");
    EXPECT_FALSE(store->contains(kUiLanguageSourceKey));

    sheet->answer = true;
    // Mexican Spanish is matched to es-ES before the sheet opens, so the result holds the offered
    // language and not the requested tag.
    const auto switched = offer("es-MX");
    ASSERT_TRUE(switched.has_value());
    EXPECT_EQ(switched->locale.tag(), "es-ES");
    EXPECT_EQ(current(), "es-ES");
    EXPECT_EQ(policy->source(), UiLanguageSource::user);
    // The names come from the languages themselves, and the current one was taken before the
    // switch.
    EXPECT_EQ(sheet->shown.back(), (std::pair<QString, QString>{"English", "Español"}));
}

TEST_F(UiLanguageOfferSheetTest, OneOfferAtATime) {
    sheet->holdOpen = true;
    std::optional<UiLanguage> first;
    bool firstDone = false;
    // The closure must outlive the coroutine, which reads its captures after suspending.
    auto body = [&]() -> QCoro::Task<void> {
        // A named local lives in the coroutine's frame and so stays valid while the offer is
        // suspended.
        const UiLocale german = UiLocale::fromTag("de-DE");
        first = co_await sheet->offerSwitchTo(&view, german);
        firstDone = true;
    };
    // Runs straight away up to the held sheet's first wait, so the offer already counts as open on
    // the next line, before the event loop has turned.
    auto running = body();
    EXPECT_TRUE(sheet->isOfferOpen());
    // The second offer comes back empty at once instead of queuing behind the first, and the sheet
    // is not opened again.
    EXPECT_FALSE(offer("fr-FR").has_value());
    EXPECT_EQ(sheet->shown.size(), 1u);
    sheet->released = true;
    // Turns the event loop so that the sheet's timer can notice the release, for 5 seconds at
    // most.
    test::detail::pumpUntil(firstDone, 5000);
    EXPECT_EQ(first->locale.tag(), "de-DE");
    EXPECT_FALSE(sheet->isOfferOpen());
    // Policy disabled: nothing is offered and the mark is cleared.
    remote->values.clear();
    EXPECT_FALSE(offer("fr-FR").has_value());
    EXPECT_FALSE(sheet->isOfferOpen());
}

// Remote configuration that cannot be read hides the choice instead of ending the app.
class UiLanguageViewsTest : public UiLanguagePolicyTest {};

TEST_F(UiLanguageViewsTest, UnreadableRemoteConfigurationHidesTheChoice) {
    remote->failReads = true;
    UiLanguageViews views;
    // Both variables start with the opposite of what is expected, so the checks pass only if the
    // calls really returned the fallback values.
    bool enabled = true;
    QVariantList offered{1};
    ASSERT_NO_THROW(enabled = views.enabled());
    ASSERT_NO_THROW(offered = views.offered());
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(offered.isEmpty());
    // The failure is not swallowed silently: it reaches the log under the key for unknown errors.
    EXPECT_TRUE(test::logText().contains(u'[' + AppError::kUnknownKey + u']'));
}

}  // namespace
}  // namespace tavirol
