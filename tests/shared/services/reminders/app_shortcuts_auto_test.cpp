// AppShortcutsAuto: what sends the quick-action menu again (the signed-in user's id,
// remote configuration becoming ready) and what it starts, over a fake channel.
#include "shared/services/app_shortcuts/app_shortcuts_service.h"

#include "services/firebase/remote_config.h"
#include "shared/services/home_launch_requests.h"
#include "support/fake_cloud.h"
#include "support/fake_method_channel.h"
#include "support/fake_remote_config_source.h"
#include "support/remote_config_ready.h"
#include "support/run_task.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Builds AppShortcutsAuto over a fake channel and reads the results from the calls the channel has
// recorded. The fixture overrides the pods and signs a user in first; each test then creates the
// object itself, so that what it sends at start can be counted apart from later triggers. The
// home-launch stub declines each request, so a quick action that is taken never opens anything
// here.
class NoHomeLaunch final : public HomeLaunchRequests {
public:
    bool request(const QString&) override { return false; }
};

// Walks a map whose "items" entry is a list of maps. QVariant turns a missing or wrongly typed
// level into an empty value, so this gives an empty list instead of failing.
QStringList menuTypes(const QVariant& arguments) {
    QStringList types;
    for (const auto& item : arguments.toMap().value(QStringLiteral("items")).toList())
        types << item.toMap().value(QStringLiteral("type")).toString();
    return types;
}

class AppShortcutsAutoTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The lambda captures a copy of the shared pointer and ignores the channel name, so the
        // service and the test share one fake and its call counts.
        methodChannelPod.overrideWith([ch = channel](const QString&) { return std::shared_ptr<MethodChannel>(ch); });
        remoteConfigSourcePod.overrideWith(remote);
        productAnalyticsSinkPod.overrideWith(std::make_shared<FakeProductAnalyticsSink>());
        homeLaunchRequestsPod.overrideWith(std::make_shared<NoHomeLaunch>());
        // Signing in before AppShortcutsAuto exists keeps this change out of the counts: the first
        // menu is already the signed-in one.
        signIn(QStringLiteral("u1"));
    }
    int menusSent() const { return channel->count(QStringLiteral("setMenu")); }
    QStringList lastMenu() const { return menuTypes(channel->lastArguments(QStringLiteral("setMenu"))); }

    std::shared_ptr<FakeMethodChannel> channel = std::make_shared<FakeMethodChannel>(AppShortcutsService::kChannel);
    std::shared_ptr<FakeRemoteConfigSource> remote = std::make_shared<FakeRemoteConfigSource>();
};

TEST_F(AppShortcutsAutoTest, TheMenuIsSentAgainOnEachChangeOfUserAndOnceRemoteConfigurationIsReady) {
    const QStringList full = {"lesson", "add_word", "add_word_photo"};
    AppShortcutsAuto autoMenu;
    EXPECT_TRUE(appShortcutsServicePod().isStarted());
    EXPECT_EQ(channel->count(QStringLiteral("take")), 1) << "a pending quick action is taken at start";
    ASSERT_EQ(menusSent(), 1) << "the menu is sent at start";
    EXPECT_EQ(lastMenu(), full);

    struct Case {
        const char* step;
        std::function<void()> act;
        bool sends;
        QStringList menu;  // what the menu sent holds
    };
    // The rows run in order on one object, and each starts from the state the former left. The
    // photo switch set in the second row shortens the menu in the third from three types to two,
    // and it stays set for the sign-ins after it.
    const std::vector<Case> cases = {
        {"the same user with a new photo", [] { changePhoto(QStringLiteral("http://127.0.0.1/p2.png")); }, false, {}},
        // The menu is read when sent: a switch alone sends nothing until the next trigger.
        {"photo adding switched off remotely", [this] { remote->values["is_add_term_photo_disabled"] = "true"; }, false, {}},
        {"remote configuration ready", [] { makeRemoteConfigReady(); }, true, {"lesson", "add_word"}},
        {"signed out", [] { signOut(); }, true, {}},
        {"signed out again", [] { signOut(); }, false, {}},
        {"an anonymous user signed in", [] { signInAnonymously(QStringLiteral("anon-1")); }, true, {"lesson", "add_word"}},
        {"another user signed in", [] { signIn(QStringLiteral("u2")); }, true, {"lesson", "add_word"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const int before = menusSent();
        c.act();
        if (c.sends) {
            // Stops the test on a timeout, because the later rows count from this state. The wait
            // ends as soon as the count grows; the equality below then requires exactly one more,
            // for example 2 after 1.
            ASSERT_TRUE(waitUntil([&] { return menusSent() > before; }, 20000)) << "no menu sent";
            EXPECT_EQ(menusSent(), before + 1);
            EXPECT_EQ(lastMenu(), c.menu);
        } else {
            EXPECT_EQ(menusSent(), before);
        }
    }
    // Still the one from the start: a change of user or of configuration sends the menu but does
    // not take a pending action again.
    EXPECT_EQ(channel->count(QStringLiteral("take")), 1);
}

TEST_F(AppShortcutsAutoTest, NothingIsSentOnceTheOwnerIsGone) {
    auto autoMenu = std::make_unique<AppShortcutsAuto>();
    ASSERT_EQ(menusSent(), 1);
    // Destroyed before the two triggers, both of which send a menu while the object lives. The
    // count staying at 1 shows that neither reaches the channel afterwards.
    autoMenu.reset();
    signIn(QStringLiteral("u2"));
    makeRemoteConfigReady();
    EXPECT_EQ(menusSent(), 1);
}

}  // namespace
}  // namespace tavirol::test
