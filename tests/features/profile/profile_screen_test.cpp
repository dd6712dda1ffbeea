// The profile tab drawn in the root view: who is signed in, the user-name sheet with a
// server refusal, and the log-out confirmation. Pictures go to <build>/screenshots/.
#include "api/profile/profile_providers.h"
#include "core/navigation/app_navigation.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "platform/haptics.h"
#include "platform/package_info.h"
#include "services/i18n/i18n_service.h"
#include "shared/repository_test_base.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_backend.h"
#include "support/fake_haptics.h"
#include "support/fake_package_info.h"
#include "support/screen_harness.h"
#include "support/test_environment.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>

namespace tavirol::test {
namespace {

// Stands in for the account calls behind the profile tab. The log-out flow is followed through the
// order of entries in `calls`, while the term and delete operations leave no trace there. `logout`
// answers with an empty optional, and the log-out test shows that the steps after it then go on.
class ProfileAccountOperations final : public AccountOperations {
public:
    // Empty until a test assigns it. The tests do so before `openProfile`, so the screen is built
    // with the account already in place.
    std::optional<CloudUser> user;
    QStringList calls;
    std::optional<CloudUser> currentUser() const override { return user; }
    QCoro::Task<std::vector<std::int64_t>> userTermIds() override { co_return std::vector<std::int64_t>{}; }
    QCoro::Task<std::optional<QString>> deleteUser() override { co_return std::nullopt; }
    QCoro::Task<void> deleteTermsDeletedOnServer(std::vector<std::int64_t>) override { co_return; }
    void invalidateProfileDependentProviders() override { calls << "invalidate"; }
    void clearProfile() override { calls << "clear profile"; }
    QCoro::Task<std::optional<QString>> logout() override {
        calls << "logout";
        co_return std::nullopt;
    }
    void resetRecordingPlayer() override { calls << "reset player"; }
};

class RefusingUsernames final : public UsernameSource {
public:
    QCoro::Task<std::optional<QString>> getUsername() override { co_return std::nullopt; }
    // There is no `co_return` here, so this is a plain function and the exception leaves from the
    // call itself, not from awaiting a task. The code that saves a name must therefore cover the
    // call as well as the await.
    QCoro::Task<QString> setUsername(QString) override { throw UsernameRequestException(QStringLiteral("This user name is taken.")); }
    QCoro::Task<QString> generateUsername() override { co_return QStringLiteral("brave_otter"); }
};

// Each test chooses its account through `ops`, opens the tab with `openProfile` and then looks up
// items by object name. The name source refuses throughout this fixture, which matters only to the
// test that presses the save button.
class ProfileScreenTest : public RepositoryTest {
protected:
    void SetUp() override {
        // The base comes first, so nothing it sets up can replace the overrides that follow.
        RepositoryTest::SetUp();
        loadClosedLoopbackEnvironment();
        ops = std::make_shared<ProfileAccountOperations>();
        accountOperationsPod.overrideWith(ops);
        hapticsPod.overrideWith(std::make_shared<FakeHaptics>());
        usernameSourceProvider.overrideWith(std::make_shared<RefusingUsernames>());
        appNavigationPod().setTransitionScale(0);
    }
    // Returns false at the first step that fails, and callers then print the harness errors.
    // Overrides and the signed-in user have to be in place before the call, because the root view
    // is loaded in here.
    bool openProfile(ScreenHarness& h) {
        // The preferences are awaited before any view exists, so the first drawing does not meet
        // them half loaded.
        run(userPreferencesPod().ready());
        if (!h.loadRootView()) return false;
        if (!appNavigationPod().go(QStringLiteral("/profile"))) return false;
        // The animations are waited for only once the screen has been found, and a screen that
        // never appears makes the result false without that second wait.
        return h.waitFor([&] { return h.find(QStringLiteral("profileScreen")) != nullptr; }) && h.waitForAnimations();
    }
    // The same object the pod hands out, so a test can change the user or read the calls from
    // outside the screen.
    std::shared_ptr<ProfileAccountOperations> ops;
};

TEST_F(ProfileScreenTest, AnonymousAccountShowsItsKindAndTheLinkRow) {
    signInAnonymously(QStringLiteral("u1"));
    ops->user = CloudUser{.uid = "u1", .isAnonymous = true};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    // The expected text is looked up by its key, so a new wording leaves the test alone while a
    // different key on the screen breaks it.
    EXPECT_EQ(h.text(QStringLiteral("accountLine")), i18nServicePod().translate(QStringLiteral("profile.userInfo.anonymousAccount")));
    EXPECT_TRUE(h.find(QStringLiteral("settingsRow_linkAccount")));
    EXPECT_TRUE(h.find(QStringLiteral("profile.button.version")));
    h.savePng(QStringLiteral("profile_tab_anonymous"));
}

// The learning group draws its rows as the other groups do: a divider above every row but
// the first, a value of at most 140.
TEST_F(ProfileScreenTest, TheLearningGroupSeparatesItsRowsAndCapsItsValue) {
    signInAnonymously(QStringLiteral("u1"));
    ops->user = CloudUser{.uid = "u1", .isAnonymous = true};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    auto* group = h.find(QStringLiteral("settingsLearningGroup"));
    ASSERT_TRUE(group);
    // The answer has three states. An empty optional means that the row or its divider was not
    // found, which matches neither true nor false, so a renamed item cannot pass for a hidden
    // divider.
    const auto dividerShown = [&](const char* row) {
        auto* item = h.find(QString::fromLatin1(row));
        if (!item) return std::optional<bool>();
        auto* divider = item->findChild<QQuickItem*>(QStringLiteral("settingsRowDivider"));
        // `isVisible` also turns false when a parent item is hidden. The two rows expected to show
        // their divider rule out that the first one passes only because the whole group is hidden.
        return divider ? std::optional<bool>(divider->isVisible()) : std::optional<bool>();
    };
    EXPECT_EQ(dividerShown("settingsLessonsRow"), std::optional<bool>(false));
    EXPECT_EQ(dividerShown("settingsCardTypesRow"), std::optional<bool>(true));
    EXPECT_EQ(dividerShown("settingsCardDisplayRow"), std::optional<bool>(true));
    auto* lessons = h.find(QStringLiteral("settingsLessonsRow"));
    lessons->setProperty("value", QStringLiteral("a value far too long for the space at the end of the row"));
    // The new text has to go through layout before its width is read.
    h.settle();
    auto* value = lessons->findChild<QQuickItem*>(QStringLiteral("settingsRowValue"));
    ASSERT_TRUE(value);
    // The width shows that the text reached the cap, and `truncated` shows that it was cut there
    // and does not run on past it.
    EXPECT_DOUBLE_EQ(value->width(), 140);
    EXPECT_TRUE(value->property("truncated").toBool());
}

TEST_F(ProfileScreenTest, EmailAccountShowsItsAddressAndNoLinkRow) {
    signIn(QStringLiteral("u2"));
    ops->user = CloudUser{.uid = "u2", .email = "ann@example.com", .displayName = "Ann", .providerIds = {"password"}};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("accountLine")), QStringLiteral("ann@example.com"));
    EXPECT_EQ(h.text(QStringLiteral("displayName")), QStringLiteral("Ann"));
    // The counterpart of the anonymous test, where the same row must be present.
    EXPECT_FALSE(h.find(QStringLiteral("settingsRow_linkAccount")));
    h.savePng(QStringLiteral("profile_tab_email"));
}

TEST_F(ProfileScreenTest, UsernameSheetShowsTheServerRefusalAndStays) {
    signInAnonymously(QStringLiteral("u1"));
    ops->user = CloudUser{.uid = "u1", .isAnonymous = true};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    // The sheet is opened straight through navigation, with no tap on the user-name row, so this
    // test depends on the sheet alone. The name given last is also how the page is found later, as
    // `page_changeUsername`.
    appNavigationPod().openSheet(QUrl(QStringLiteral("qrc:/Tavirol/features/profile/ChangeUsernameModal.qml")),
                                 {{QStringLiteral("initialName"), QString()}}, QStringLiteral("changeUsername"));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("usernameField")) != nullptr; }));
    h.waitForAnimations();
    h.type(QStringLiteral("abc"), QStringLiteral("usernameField"));
    // "abc" is one character short of the minimum of 4, and that 4 both picks the plural form and
    // fills the text.
    EXPECT_EQ(h.text(QStringLiteral("usernameError")),
              i18nServicePod().translatePlural(QStringLiteral("profile.changeUsername.minLength"), 4, {QStringLiteral("4")}));
    // The typed text has 28 characters by itself, so the field has to cut it to 20 whether or not
    // it keeps "abc". What remains is long enough and made of letters and underscores, so the
    // press gets past the rules and reaches the refusing source.
    h.type(QStringLiteral("_taken_name_that_is_too_long"), QStringLiteral("usernameField"));
    EXPECT_EQ(h.text(QStringLiteral("usernameField")).size(), 20) << "a twenty-first character cannot be typed";
    ASSERT_TRUE(h.click(QStringLiteral("changeUsernameButton")));
    // The refusal appears in the same item that showed the length rule, so the wait compares the
    // text and not just the presence of a message.
    ASSERT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("usernameError")) == QStringLiteral("This user name is taken."); }));
    EXPECT_TRUE(h.find(QStringLiteral("page_changeUsername"))) << "the sheet stays";
    h.savePng(QStringLiteral("profile_username_sheet_error"));
}

TEST_F(ProfileScreenTest, LogOutAsksWithTheAnonymousTextAndHasNoCancel) {
    signInAnonymously(QStringLiteral("u1"));
    ops->user = CloudUser{.uid = "u1", .isAnonymous = true};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    auto* scroll = h.find(QStringLiteral("profileScroll"));
    ASSERT_NE(scroll, nullptr);
    // Content height less view height is the lowest scroll position: 1200 of content in a view of
    // 800 gives 400. This brings the end of the page into view before the button there is clicked.
    scroll->setProperty("contentY", scroll->property("contentHeight").toDouble() - scroll->height());
    h.settle();
    ASSERT_TRUE(h.click(QStringLiteral("logOutButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_confirmLogout")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("confirmationDescription")),
              i18nServicePod().translate(QStringLiteral("profile_pages.profile.logoutAnonymousPromptDescription")));
    EXPECT_FALSE(h.find(QStringLiteral("cancelButton")));
    ASSERT_TRUE(h.find(QStringLiteral("sheet")));
    EXPECT_EQ(h.find(QStringLiteral("sheet"))->property("radius").toDouble(), 32.0) << "the sheet's top corners";
    h.savePng(QStringLiteral("settings_confirm_logout"));
    ASSERT_TRUE(h.click(QStringLiteral("confirmButton")));
    // The whole list is compared, so the order counts: the log-out itself comes first and the
    // local clearing follows. The steps run after the click has returned, hence the wait.
    EXPECT_TRUE(h.waitFor([&] { return ops->calls == QStringList{"logout", "invalidate", "clear profile", "reset player"}; }));
}

// The avatar while its picture is fetched (the shimmer), once drawn, and after a failure
// (the person outline).
TEST_F(ProfileScreenTest, AvatarShimmersWhileLoadingAndFallsBackToTheOutline) {
    // Declared before the harness and so destroyed after it, which keeps the server up for as long
    // as the view may still be loading from it.
    FakeBackend photos;
    QByteArray png;
    {
        // A real PNG is encoded in memory, so the test needs no picture file. The block closes the
        // buffer before the bytes are used for the answer.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    // The shimmer case counts on this answer still being under way when the avatar is looked at.
    photos.script("GET", "/slow.png", ScriptedAnswer::drip(4096, 200));
    photos.script("GET", "/photo.png", ScriptedAnswer{.body = png.toStdString(), .contentType = "image/png"});
    photos.script("GET", "/missing.png", ScriptedAnswer::empty(404));
    struct Case {
        const char* path;
        bool shimmer, outline, photo;
    };
    // Exactly one of the three flags is true in each case, so a case also fails when two states
    // are drawn on top of each other.
    const Case cases[] = {{"/slow.png", true, false, false}, {"/photo.png", false, false, true}, {"/missing.png", false, true, false}};
    signIn(QStringLiteral("u2"));
    ops->user = CloudUser{.uid = "u2", .email = "ann@example.com"};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    const auto shows = [&](const char* name) { return h.find(QString::fromLatin1(name)) != nullptr; };
    EXPECT_TRUE(shows("profileAvatarFallback")) << "no photo and no default address: the outline";
    // `value(0)` gives a null pointer for an empty list, which the next line catches.
    QQuickItem* photo = h.findAll(QStringLiteral("profileAvatarPhoto")).value(0);
    ASSERT_NE(photo, nullptr);
    // The cases share one photo item and follow each other on it, so each also checks that the
    // state before it has gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        photo->setProperty("source", QUrl(photos.baseUrl() + QString::fromLatin1(c.path)));
        // Seeing the request first separates an address that was never fetched from one that was
        // fetched and drawn wrongly.
        ASSERT_TRUE(h.waitFor([&] {
            for (const auto& request : photos.requests())
                if (request.path == c.path) return true;
            return false;
        }));
        EXPECT_TRUE(h.waitFor([&] {
            return shows("profileAvatarShimmer") == c.shimmer && shows("profileAvatarFallback") == c.outline &&
                   photo->property("ready").toBool() == c.photo;
        }));
    }
}

TEST_F(ProfileScreenTest, VersionLineNamesTheBuildAndFiveTapsOpenTheFeedbackForm) {
    auto package = std::make_shared<FakePackageInfoSource>();
    package->info.version = QStringLiteral("1.0.0");
    package->info.buildNumber = QStringLiteral("412");
    // Replaced before the screen is opened, so the version line is built from these numbers.
    packageInfoSourcePod.overrideWith(package);
    signInAnonymously(QStringLiteral("u1"));
    ops->user = CloudUser{.uid = "u1", .isAnonymous = true};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    auto* scroll = h.find(QStringLiteral("profileScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->setProperty("contentY", scroll->property("contentHeight").toDouble() - scroll->height());
    h.settle();
    const QString version = QStringLiteral("profile.button.version");
    EXPECT_EQ(h.text(version), i18nServicePod().translate(QStringLiteral("profile.versionBuildInfo"), {"1.0.0", "412"}));
    for (int tap = 1; tap <= 4; ++tap) ASSERT_TRUE(h.click(version)) << tap;
    // A form opened too early gets time to appear before its absence is checked. The tap count has
    // to outlast this pause, since the next single tap must be the fifth.
    h.settle();
    EXPECT_FALSE(h.find(QStringLiteral("page_userFeedbackForm"))) << "four taps open nothing";
    ASSERT_TRUE(h.click(version));
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_userFeedbackForm")) != nullptr; })) << "the fifth opens the form";
}

}  // namespace
}  // namespace tavirol::test
