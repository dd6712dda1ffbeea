// The settings pages drawn in the root view: the account page with its two confirmations,
// the lesson pages and the sound pages. Pictures go to <build>/screenshots/.
#include "core/navigation/app_navigation.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "platform/haptics.h"
#include "services/i18n/i18n_service.h"
#include "shared/repository_test_base.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_haptics.h"
#include "support/screen_harness.h"
#include "support/test_environment.h"

#include <QQuickItem>

namespace tavirol::test {
namespace {

// Opens settings pages by route name over the home page, then finds items by their object names,
// clicks them and reads their texts and properties. Account actions end in a fake that answers
// from fixed values and records the calls that matter, while preferences are written to and read
// from the preference service. A test arranges the account or the preferences before it opens the
// page, so that the page is built from them. After a click the tests wait for the stored value,
// the recorded call or the page change before they check what follows.
class ScreenAccountOperations final : public AccountOperations {
public:
    // Anonymous by default, matching the sign-in in SetUp; a test replaces it before opening the
    // page to get another set of tiles.
    std::optional<CloudUser> user = CloudUser{.uid = "u1", .isAnonymous = true};
    QStringList calls;
    std::optional<CloudUser> currentUser() const override { return user; }
    QCoro::Task<std::vector<std::int64_t>> userTermIds() override { co_return std::vector<std::int64_t>{}; }
    // Answers with a message, which stands for a refused deletion, whereas logout() below answers
    // with no value. The call is noted before the answer, so the list shows the attempt although
    // nothing was deleted.
    QCoro::Task<std::optional<QString>> deleteUser() override {
        calls << "delete user";
        co_return std::optional<QString>(QStringLiteral("For your security, please sign in again and retry."));
    }
    QCoro::Task<void> deleteTermsDeletedOnServer(std::vector<std::int64_t>) override { co_return; }
    void invalidateProfileDependentProviders() override {}
    void clearProfile() override { calls << "clear profile"; }
    QCoro::Task<std::optional<QString>> logout() override {
        calls << "logout";
        co_return std::nullopt;
    }
    void resetRecordingPlayer() override {}
};

// A fixed pair, so a page that asks for the languages gets the same answer in each test.
class ScreenPair final : public SettingsPairSource {
public:
    LanguagePair pair() const override { return LanguagePair::fromLanguageCodes(QStringLiteral("es"), QStringLiteral("en")); }
};

class UserPreferencesScreenTest : public RepositoryTest {
protected:
    // The user is signed in and the fakes are installed before ready() and before the first
    // navigation. The assertion on the last step is fatal, and GoogleTest skips the test body when
    // SetUp fails that way.
    void SetUp() override {
        RepositoryTest::SetUp();
        loadClosedLoopbackEnvironment();
        signInAnonymously(QStringLiteral("u1"));
        ops = std::make_shared<ScreenAccountOperations>();
        accountOperationsPod.overrideWith(ops);
        settingsPairSourcePod.overrideWith(std::make_shared<ScreenPair>());
        hapticsPod.overrideWith(std::make_shared<FakeHaptics>());
        run(userPreferencesPod().ready());
        // Set before go(), so the first navigation already runs with it.
        appNavigationPod().setTransitionScale(0);
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    }
    // Loads the root view, pushes the route on top of /home and waits for the page item, such as
    // "page_settingsAccount" for "settingsAccount", then for the animations. It returns a bool
    // because GoogleTest's ASSERT macros need a void function; callers assert on the result and
    // print the harness errors.
    bool open(ScreenHarness& h, const char* route) {
        if (!h.loadRootView()) return false;
        appNavigationPod().pushNamed(QString::fromLatin1(route));
        const QString page = QStringLiteral("page_") + QString::fromLatin1(route);
        return h.waitFor([&] { return h.find(page) != nullptr; }) && h.waitForAnimations();
    }
    // Returns a copy: edits to it reach the service when they are handed to store().
    static FlashcardLearningPreferences prefs() { return userPreferencesPod().state().flashcardLearningPreferences; }
    static void store(FlashcardLearningPreferences p) {
        // Starts from the current state and replaces the flashcard group, so the other preferences
        // are carried over.
        run(userPreferencesPod().updateCurrentUserPreferences(userPreferencesPod().state().copyWith({.flashcardLearningPreferences = p})));
    }
    std::shared_ptr<ScreenAccountOperations> ops;
};

TEST_F(UserPreferencesScreenTest, AccountPageAsksBeforeDeletingAndShowsARefusal) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, "settingsAccount")) << h.lastErrors().toStdString();
    // An anonymous account is offered linking and has no password to change, so one tile is
    // present and the other absent.
    EXPECT_TRUE(h.find(QStringLiteral("accountLinkTile")));
    EXPECT_FALSE(h.find(QStringLiteral("accountPasswordTile")));
    h.savePng(QStringLiteral("settings_account_anonymous"));

    ASSERT_TRUE(h.click(QStringLiteral("accountDeleteTile")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_confirmAccountDeletion")) != nullptr; }));
    h.waitForAnimations();
    // The expected label comes from the translation table, so new wording there does not break the
    // test.
    EXPECT_EQ(h.text(QStringLiteral("confirmButton")), i18nServicePod().translate(QStringLiteral("dataManagement.deleteAccount.submit")));
    ASSERT_TRUE(h.find(QStringLiteral("sheet")));
    EXPECT_EQ(h.find(QStringLiteral("sheet"))->property("radius").toDouble(), 32.0) << "the sheet's top corners";
    h.savePng(QStringLiteral("settings_confirm_delete"));
    ASSERT_TRUE(h.click(QStringLiteral("confirmButton")));
    // The list must hold the deletion and nothing else: after a refusal neither "clear profile"
    // nor "logout" may have been called.
    ASSERT_TRUE(h.waitFor([&] { return ops->calls == QStringList{"delete user"}; }));
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_confirmAccountDeletion")) == nullptr; }));
    EXPECT_EQ(appNavigationPod().currentRouteNameText(), QStringLiteral("settingsAccount")) << "the page stays usable";
}

TEST_F(UserPreferencesScreenTest, AnEmailAccountSeesThePasswordTile) {
    // The "password" provider together with an account that is not anonymous swaps the two tiles
    // seen in the test above.
    ops->user = CloudUser{.uid = "u1", .email = "ann@example.com", .providerIds = {"password"}};
    ScreenHarness h;
    ASSERT_TRUE(open(h, "settingsAccount")) << h.lastErrors().toStdString();
    EXPECT_FALSE(h.find(QStringLiteral("accountLinkTile")));
    EXPECT_TRUE(h.find(QStringLiteral("accountPasswordTile")));
}

TEST_F(UserPreferencesScreenTest, LessonsPageStepsTheLimitedSize) {
    auto p = prefs();
    // The limit has to be in force for the stepper to show a word count; 15 is stored so that one
    // plus is seen to add 5.
    p.isUnlimitedSession = false;
    p.sessionWordsLimit = 15;
    store(p);
    ScreenHarness h;
    ASSERT_TRUE(open(h, "settingsLessons")) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("stepperLabel")), QStringLiteral("15 words"));
    ASSERT_TRUE(h.click(QStringLiteral("stepperPlus")));
    // The click is followed through to the stored preference before the label is read again.
    ASSERT_TRUE(h.waitFor([] { return prefs().sessionWordsLimit == 20; }));
    EXPECT_EQ(h.text(QStringLiteral("stepperLabel")), QStringLiteral("20 words"));
    h.savePng(QStringLiteral("settings_lessons_limited"));
}

TEST_F(UserPreferencesScreenTest, CardTypesPageDisablesTheLastOne) {
    auto p = prefs();
    // Six flags go off in one store() and the matchPairs flag is left as it was, which makes it
    // the last type on.
    p.cardTypeLearningText = p.cardTypeTranslationText = p.cardTypeSoundOnly = false;
    p.cardTypeOneOfFourTerm = p.cardTypeOneOfFourTranslation = p.cardTypeTypingMode = false;
    store(p);
    ScreenHarness h;
    ASSERT_TRUE(open(h, "settingsCardTypes")) << h.lastErrors().toStdString();
    // The row's object name ends in the enum's number, so the cast keeps the lookup right if the
    // enumerators are reordered.
    auto* last = h.find(QStringLiteral("cardType_") + QString::number(static_cast<int>(RepetitionWordCardType::matchPairs)));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->property("disabled").toBool());
    // Forced on after the check, so that the picture shows the tooltip; settle() lets the change
    // take effect first.
    last->setProperty("showTooltip", true);
    h.settle();
    h.savePng(QStringLiteral("settings_card_types_one_left"));
}

TEST_F(UserPreferencesScreenTest, CardDisplayPageShowsBothSides) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, "settingsCardDisplay")) << h.lastErrors().toStdString();
    // One item from the front and one from the back are enough to show that both lists were built.
    EXPECT_TRUE(h.find(QStringLiteral("card-detail-front-picture")));
    EXPECT_TRUE(h.find(QStringLiteral("card-detail-back-exampleTranslation")));
    h.savePng(QStringLiteral("settings_card_display"));
}

TEST_F(UserPreferencesScreenTest, SoundPagesDraw) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, "settingsSound")) << h.lastErrors().toStdString();
    EXPECT_TRUE(h.find(QStringLiteral("translationPlaybackTile")));
    h.savePng(QStringLiteral("settings_sound"));
    ASSERT_TRUE(h.click(QStringLiteral("backIconButton")));
    // Pushed directly instead of through open(), which would load the root view a second time into
    // the same harness.
    appNavigationPod().pushNamed(QStringLiteral("settingsAudioPlayer"));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_settingsAudioPlayer")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_TRUE(h.find(QStringLiteral("pauseStepper")));
    h.savePng(QStringLiteral("settings_audio_player"));
}

}  // namespace
}  // namespace tavirol::test
